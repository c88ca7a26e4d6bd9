// Level-2 functions: built-in code against the platform back end and naive
// loops over every selector combination, and the argument checks.
#include "blas_test_support.h"

namespace {

using blastest::at;
using blastest::BackendContext;
using blastest::randomVector;
using blastest::stridedLength;

class Level2 : public ::testing::Test {
 protected:
  BackendContext builtin_{0};
  BackendContext platform_{1};
  std::mt19937_64 rng_{7771};
  ZV_context *zc() { return builtin_.get(); }
  std::vector<ZV_context *> both() { return {builtin_.get(), platform_.get()}; }
};

// Well-conditioned triangular matrix (column-major, n x n, lda = n) with
// the other triangle filled with NaN, which a correct routine never reads.
std::vector<double> triangle(std::mt19937_64 &rng, int n, bool upper) {
  auto a = randomVector(rng, size_t(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double &e = a[i + size_t(j) * n];
      if (i == j) e = 2.0 + std::fabs(e);
      else if ((i < j) != upper) e = std::nan("");
      else e *= 0.5;
    }
  }
  return a;
}

// Element (i, j) of op(T) for a triangle stored as above; with a unit
// diagonal the diagonal reads as 1.
double opTriangle(const std::vector<double> &a, int n, bool upper, bool trans, bool unit, int i,
                  int j) {
  if (trans) std::swap(i, j);
  if (i == j) return unit ? 1.0 : a[i + size_t(j) * n];
  return ((i < j) == upper) ? a[i + size_t(j) * n] : 0.0;
}

std::vector<double> pack(const std::vector<double> &a, int n, bool upper) {
  std::vector<double> ap;
  for (int j = 0; j < n; ++j) {
    for (int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) ap.push_back(a[i + size_t(j) * n]);
  }
  return ap;
}

struct GemvCase {
  int trans, m, n, incx, incy;
  double alpha, beta;
};

TEST_F(Level2, GemvMatchesNaiveOnBothLayouts) {
  const GemvCase cases[] = {
      {1, 5, 4, 1, 1, 1.0, 0.0},  {1, 7, 3, 2, -1, -0.5, 1.0}, {2, 6, 5, 1, 1, 2.0, -1.5},
      {2, 4, 7, -2, 3, 1.0, 1.0}, {3, 5, 5, 1, -1, 0.0, 2.0},   {1, 1, 9, 1, 1, 0.0, 0.0},
      {2, 9, 1, -1, 1, 1.5, 0.0},
  };
  for (const GemvCase &c : cases) {
    const bool t = c.trans != 1;
    const int lenx = t ? c.m : c.n, leny = t ? c.n : c.m, lda = c.m + 2;
    const auto a = randomVector(rng_, size_t(lda) * c.n);
    const auto x = randomVector(rng_, stridedLength(lenx, c.incx));
    const auto y0 = randomVector(rng_, stridedLength(leny, c.incy));
    auto want = y0;
    for (int i = 0; i < leny; ++i) {
      double s = 0.0;
      for (int j = 0; j < lenx; ++j) {
        s += (t ? a[j + size_t(i) * lda] : a[i + size_t(j) * lda]) * x[at(j, lenx, c.incx)];
      }
      double &yi = want[at(i, leny, c.incy)];
      yi = (c.beta == 0.0 ? 0.0 : c.beta * yi) + c.alpha * s;
    }
    // The same matrix stored by rows: transposed layout, row stride lda.
    for (ZV_context *zc : both()) {
      auto y = y0;
      blasDgemv(zc, c.trans, &c.m, &c.n, &c.alpha, a.data(), &lda, x.data(), &c.incx, &c.beta,
                y.data(), &c.incy);
      blastest::expectNear(y, want, 1e-14, "dgemv");
      if (c.trans == 3) continue;
      // Row-major A^T (n x m, row stride lda) is the column-major A.
      y = y0;
      blasDgemvByValue(zc, t ? 1 : 2, c.n, c.m, a.data(), c.n, c.alpha, c.beta, lda, x.data(),
                       c.incx, y.data(), c.incy);
      blastest::expectNear(y, want, 1e-14, "dgemvByValue");
    }
  }
}

TEST_F(Level2, GemvZeroAlphaClearsNaNsAndByValueRowExample) {
  const int m = 2, n = 3, lda = 2, one = 1;
  const double a[] = {1, 2, 3, 4, 5, 6};
  double y[] = {std::nan(""), std::nan("")};
  const double x[] = {1, 1, 1}, zero = 0.0;
  blasDgemv(zc(), 1, &m, &n, &zero, a, &lda, x, &one, &zero, y, &one);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
  // Rows (1, 2, 3) and (4, 5, 6): A^T * (1, 2) = (9, 12, 15).
  const double x2[] = {1, 2};
  double y3[] = {1, 1, 1};
  blasDgemvByValue(zc(), 2, 2, 3, a, 2, 1.0, 1.0, 3, x2, 1, y3, 1);
  EXPECT_EQ(y3[0], 10.0);
  EXPECT_EQ(y3[1], 13.0);
  EXPECT_EQ(y3[2], 16.0);
}

TEST_F(Level2, TriangularSolveAndProductAllCombinations) {
  const int n = 9;
  for (bool upper : {true, false}) {
    for (int trans : {1, 2, 3}) {
      for (bool unit : {true, false}) {
        for (int inc : {1, -2}) {
          auto a = triangle(rng_, n, upper);
          if (unit) {
            for (int i = 0; i < n; ++i) a[i + size_t(i) * n] = std::nan("");
          }
          const auto ap = pack(a, n, upper);
          const auto x0 = randomVector(rng_, stridedLength(n, inc));
          const bool t = trans != 1;
          auto product = x0;
          for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = 0; j < n; ++j) s += opTriangle(a, n, upper, t, unit, i, j) * x0[at(j, n, inc)];
            product[at(i, n, inc)] = s;
          }
          const int uplo = upper ? 1 : 2, diag = unit ? 1 : 2;
          for (ZV_context *zc : both()) {
            auto x = product;  // op(A) * x = product has the solution x0
            blasDtpsv(zc, uplo, trans, diag, &n, ap.data(), x.data(), &inc);
            blastest::expectNear(x, x0, 1e-13, "dtpsv");
            x = x0;
            blasDtrmv(zc, uplo, trans, diag, &n, a.data(), &n, x.data(), &inc);
            blastest::expectNear(x, product, 1e-14, "dtrmv");
          }
        }
      }
    }
  }
}

}  // namespace
