// Level-2 functions: built-in code against the platform back end and naive
// loops over every selector combination, and the argument checks.
#include "blas_test_support.h"

namespace {

using blastest::at;
using blastest::BackendContext;
using blastest::BadCall;
using blastest::randomVector;
using blastest::stridedLength;

// Checks the matrix-vector routines by working out the expected result in plain loops and
// comparing it with what the code under test leaves in its output vector. The numeric tests draw
// operands from the fixture's generator, build the expectation once, then run the same call on the
// contexts from both(), restoring the output vector before each call because the routines
// overwrite it. Triangular tests feed on triangle, opTriangle and pack, which agree on one
// column-major storage. The argument tests go through thin wrappers holding small valid operands,
// so a table entry has to spell out just the arguments it varies.
class Level2 : public ::testing::Test {
 protected:
  BackendContext builtin_{0};
  BackendContext platform_{1};
  // The seed is fixed and GoogleTest builds a new fixture for each test, so a failure repeats with
  // the same data. Within a test the draws follow loop order: a case added in the middle changes
  // the operands of the cases after it.
  std::mt19937_64 rng_{7771};
  ZV_context *zc() { return builtin_.get(); }
  std::vector<ZV_context *> both() { return {builtin_.get(), platform_.get()}; }
};

// Well-conditioned triangular matrix (column-major, n x n, lda = n) with
// the other triangle filled with NaN, which a correct routine never reads.
std::vector<double> triangle(std::mt19937_64 &rng, int n, bool upper) {
  // The cast makes the product a size_t, so it is not computed in int.
  auto a = randomVector(rng, size_t(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double &e = a[i + size_t(j) * n];
      // The diagonal is at least 2 in size while the off-diagonal elements are halved, which keeps
      // a solve from magnifying rounding errors.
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
  // Swapping the indices reads the transpose without building it: op(T)(2, 0) of an upper triangle
  // becomes the stored element (0, 2).
  if (trans) std::swap(i, j);
  // For a unit diagonal the stored value must not be read, since the caller puts NaN there.
  if (i == j) return unit ? 1.0 : a[i + size_t(j) * n];
  // The other triangle yields a literal zero. Reading its NaN would spoil the caller's sum even
  // when multiplied by zero.
  return ((i < j) == upper) ? a[i + size_t(j) * n] : 0.0;
}

// Copies one triangle column by column into n(n+1)/2 consecutive elements, diagonal included. For
// n = 3 the upper order is (0,0), (0,1), (1,1), (0,2), (1,2), (2,2); the lower order is (0,0),
// (1,0), (2,0), (1,1), (2,1), (2,2).
std::vector<double> pack(const std::vector<double> &a, int n, bool upper) {
  std::vector<double> ap;
  for (int j = 0; j < n; ++j) {
    for (int i = upper ? 0 : j; i < (upper ? j + 1 : n); ++i) ap.push_back(a[i + size_t(j) * n]);
  }
  return ap;
}

// One product y = alpha * op(A) * x + beta * y. The selector trans is 1 for A itself and 2 or 3
// for its transpose; m and n are the dimensions of A as stored, not those of op(A).
struct GemvCase {
  int trans, m, n, incx, incy;
  double alpha, beta;
};

TEST_F(Level2, GemvMatchesNaiveOnBothLayouts) {
  // The cases mix tall, wide, single-row and single-column shapes with strides of both signs, and
  // include alpha 0 with beta 0 and with beta nonzero.
  const GemvCase cases[] = {
      {1, 5, 4, 1, 1, 1.0, 0.0},  {1, 7, 3, 2, -1, -0.5, 1.0}, {2, 6, 5, 1, 1, 2.0, -1.5},
      {2, 4, 7, -2, 3, 1.0, 1.0}, {3, 5, 5, 1, -1, 0.0, 2.0},   {1, 1, 9, 1, 1, 0.0, 0.0},
      {2, 9, 1, -1, 1, 1.5, 0.0},
  };
  for (const GemvCase &c : cases) {
    const bool t = c.trans != 1;
    // op(A) has leny rows and lenx columns. For the case {2, 6, 5, ...} that makes x 6 long and y
    // 5 long. The leading dimension exceeds m by two, so code that steps by m instead of lda picks
    // up wrong elements.
    const int lenx = t ? c.m : c.n, leny = t ? c.n : c.m, lda = c.m + 2;
    const auto a = randomVector(rng_, size_t(lda) * c.n);
    const auto x = randomVector(rng_, stridedLength(lenx, c.incx));
    const auto y0 = randomVector(rng_, stridedLength(leny, c.incy));
    // Starting from a copy of y0 keeps the gaps between strided elements in the expectation, so
    // they count as values that must stay.
    auto want = y0;
    for (int i = 0; i < leny; ++i) {
      double s = 0.0;
      for (int j = 0; j < lenx; ++j) {
        s += (t ? a[j + size_t(i) * lda] : a[i + size_t(j) * lda]) * x[at(j, lenx, c.incx)];
      }
      double &yi = want[at(i, leny, c.incy)];
      // beta 0 means overwrite, not multiply: 0 * NaN would be NaN, and the next test requires
      // such a y to be cleared.
      yi = (c.beta == 0.0 ? 0.0 : c.beta * yi) + c.alpha * s;
    }
    // The same matrix stored by rows: transposed layout, row stride lda.
    for (ZV_context *zc : both()) {
      auto y = y0;
      blasDgemv(zc, c.trans, &c.m, &c.n, &c.alpha, a.data(), &lda, x.data(), &c.incx, &c.beta,
                y.data(), &c.incy);
      blastest::expectNear(y, want, 1e-14, "dgemv");
      // The by-value form accepts just trans 1 and 2; the bad-call table below expects 3 to be
      // refused.
      if (c.trans == 3) continue;
      // Row-major A^T (n x m, row stride lda) is the column-major A.
      y = y0;
      // Reading the columns of A as rows gives its transpose, so the selector flips and the
      // dimensions swap. For the 5 x 4 case with trans 1 the call passes trans 2, 4 rows and 5
      // columns, with lda now acting as the distance between rows. The expected vector is
      // therefore the same as before.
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
  // With alpha and beta both zero the result must be exactly zero, although y starts as NaN.
  blasDgemv(zc(), 1, &m, &n, &zero, a, &lda, x, &one, &zero, y, &one);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
  // Rows (1, 2, 3) and (4, 5, 6): A^T * (1, 2) = (9, 12, 15).
  const double x2[] = {1, 2};
  double y3[] = {1, 1, 1};
  blasDgemvByValue(zc(), 2, 2, 3, a, 2, 1.0, 1.0, 3, x2, 1, y3, 1);
  // beta 1 adds the initial ones to the product, so 9, 12 and 15 become 10, 13 and 16. Small
  // integers are exact in double, hence the exact comparison.
  EXPECT_EQ(y3[0], 10.0);
  EXPECT_EQ(y3[1], 13.0);
  EXPECT_EQ(y3[2], 16.0);
}

// Builds product = op(A) * x0 once and uses it in both directions: the solve must turn product
// back into x0, and the multiplication must turn x0 into product. Selectors 2 and 3 share one
// expectation because the matrices are real.
TEST_F(Level2, TriangularSolveAndProductAllCombinations) {
  const int n = 9;
  for (bool upper : {true, false}) {
    for (int trans : {1, 2, 3}) {
      for (bool unit : {true, false}) {
        for (int inc : {1, -2}) {
          auto a = triangle(rng_, n, upper);
          if (unit) {
            // The NaNs go in before pack runs, so the packed copy carries them too and both
            // routines are caught if they read a unit diagonal.
            for (int i = 0; i < n; ++i) a[i + size_t(i) * n] = std::nan("");
          }
          const auto ap = pack(a, n, upper);
          const auto x0 = randomVector(rng_, stridedLength(n, inc));
          const bool t = trans != 1;
          // Copying x0 first sizes the vector and keeps its gap values, which matters for stride
          // -2.
          auto product = x0;
          for (int i = 0; i < n; ++i) {
            double s = 0.0;
            // The sum reads x0 and never product, whose elements are being overwritten in the same
            // loop.
            for (int j = 0; j < n; ++j) s += opTriangle(a, n, upper, t, unit, i, j) * x0[at(j, n, inc)];
            product[at(i, n, inc)] = s;
          }
          const int uplo = upper ? 1 : 2, diag = unit ? 1 : 2;
          for (ZV_context *zc : both()) {
            auto x = product;  // op(A) * x = product has the solution x0
            blasDtpsv(zc, uplo, trans, diag, &n, ap.data(), x.data(), &inc);
            // The tolerance is ten times wider than for dtrmv, because the rounding of the
            // right-hand side adds to that of the solve.
            blastest::expectNear(x, x0, 1e-13, "dtpsv");
            // The solve has just overwritten x, so the input must be set again before the
            // multiplication.
            x = x0;
            blasDtrmv(zc, uplo, trans, diag, &n, a.data(), &n, x.data(), &inc);
            blastest::expectNear(x, product, 1e-14, "dtrmv");
          }
        }
      }
    }
  }
}

// Full symmetric matrix from the packed or band triangle that the routines see.
TEST_F(Level2, SymmetricPackedAndBandProducts) {
  const int n = 8;
  for (bool upper : {true, false}) {
    // Bandwidth 0 is a diagonal matrix, 2 a true band, and 7 = n - 1 a full matrix.
    for (int k : {0, 2, 7}) {
      for (double alpha : {0.0, 1.0, -0.5}) {
        for (double beta : {0.0, 1.0, 2.0}) {
          // The strides are tied to the triangle instead of adding two more loops: upper runs with
          // -2 and 1, lower with 1 and -1.
          const int incx = upper ? -2 : 1, incy = upper ? 1 : -1;
          auto full = randomVector(rng_, size_t(n) * n);
          for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
              double &e = full[i + size_t(j) * n];
              if (std::abs(i - j) > k) e = 0.0;
              else if (i > j) e = full[j + size_t(i) * n];
            }
          }
          const auto ap = pack(full, n, upper);
          const int lda = k + 2;  // one spare row per band column
          // Slots not assigned below stay NaN: the spare row and the band corners outside the
          // matrix. For upper storage with k = 2, column 0 fills just row 2, so rows 0, 1 and 3
          // hold NaN.
          std::vector<double> band(size_t(lda) * n, std::nan(""));
          for (int j = 0; j < n; ++j) {
            for (int i = std::max(0, j - k); i <= std::min(n - 1, j + k); ++i) {
              // Upper band storage puts the diagonal in row k. With k = 2 and lda = 4, element (1,
              // 3) lands in row 0 of column 3, index 12.
              if (upper && i <= j) band[k + i - j + size_t(j) * lda] = full[i + size_t(j) * n];
              // Lower band storage puts the diagonal in row 0. With k = 2 and lda = 4, element (3,
              // 1) lands in row 2 of column 1, index 6.
              if (!upper && i >= j) band[i - j + size_t(j) * lda] = full[i + size_t(j) * n];
            }
          }
          const auto x = randomVector(rng_, stridedLength(n, incx));
          const auto y0 = randomVector(rng_, stridedLength(n, incy));
          auto want = y0;
          for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = 0; j < n; ++j) s += full[i + size_t(j) * n] * x[at(j, n, incx)];
            double &yi = want[at(i, n, incy)];
            yi = alpha * s + (beta == 0.0 ? 0.0 : beta * yi);
          }
          const int uplo = upper ? 1 : 2;
          for (ZV_context *zc : both()) {
            auto y = y0;
            // dspmv takes no bandwidth, so it runs just for the full matrix and is not repeated
            // for the narrower bands.
            if (k == n - 1) {
              blasDspmv(zc, uplo, &n, &alpha, ap.data(), x.data(), &incx, &beta, y.data(), &incy);
              blastest::expectNear(y, want, 1e-14, "dspmv");
            }
            y = y0;
            blasDsbmv(zc, uplo, &n, &k, &alpha, band.data(), &lda, x.data(), &incx, &beta,
                      y.data(), &incy);
            blastest::expectNear(y, want, 1e-14, "dsbmv");
          }
        }
      }
    }
  }
}

TEST_F(Level2, BandWidthZeroIsTheElementwiseProduct) {
  const int n = 4, k = 0, lda = 1, one = 1;
  const double a[] = {1, 2, 3, 4}, x[] = {5, 6, 7, 8}, alpha = 1.0, beta = 0.0;
  double y[] = {std::nan(""), 0, 0, 0};
  // With k = 0 and one row per column, the band array is the diagonal itself, so y[i] = a[i] *
  // x[i], for example 2 * 6 = 12. beta 0 must also discard the NaN in y[0].
  blasDsbmv(zc(), 2, &n, &k, &alpha, a, &lda, x, &one, &beta, y, &one);
  EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double>{5, 12, 21, 32}));
}

TEST_F(Level2, RankOneUpdate) {
  for (int incx : {1, -2}) {
    for (int incy : {1, 3}) {
      const int m = 6, n = 5, lda = 7;
      const double alpha = -1.5;
      const auto x = randomVector(rng_, stridedLength(m, incx));
      auto y = randomVector(rng_, stridedLength(n, incy));
      // The zero makes column 2 of the update vanish, so that column is expected to keep its old
      // values.
      y[at(2, n, incy)] = 0.0;
      const auto a0 = randomVector(rng_, size_t(lda) * n);
      auto want = a0;
      for (int j = 0; j < n; ++j) {
        // Rows 0 to 5 change; row 6 of each column is padding (lda 7) and keeps its value from a0.
        for (int i = 0; i < m; ++i) want[i + size_t(j) * lda] += alpha * x[at(i, m, incx)] * y[at(j, n, incy)];
      }
      for (ZV_context *zc : both()) {
        auto a = a0;
        blasDger(zc, &m, &n, &alpha, x.data(), &incx, y.data(), &incy, a.data(), &lda);
        blastest::expectNear(a, want, 1e-15, "dger");
      }
    }
  }
}

// Calls on 2 x 2 operands with one argument changed.
void dgemvWith(ZV_context *zc, double *y, int trans, int m, int n, int lda, int incx, int incy) {
  // With beta 0.5 a call that gets past the checks scales y, so it cannot be mistaken for one that
  // left y alone. The wrappers for dspmv and dsbmv rely on the same value.
  const double a[4] = {1, 2, 3, 4}, x[2] = {1, 1}, alpha = 1.0, beta = 0.5;
  blasDgemv(zc, trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy);
}
void dtpsvWith(ZV_context *zc, double *x, int uplo, int trans, int diag, int n, int incx) {
  // Three elements are the whole packed triangle for n = 2, so a valid call through this wrapper
  // must not use a larger n.
  const double ap[3] = {1, 2, 3};
  blasDtpsv(zc, uplo, trans, diag, &n, ap, x, &incx);
}
void dtrmvWith(ZV_context *zc, double *x, int uplo, int trans, int diag, int n, int lda, int incx) {
  const double a[4] = {1, 2, 3, 4};
  blasDtrmv(zc, uplo, trans, diag, &n, a, &lda, x, &incx);
}
void dgerWith(ZV_context *zc, double *a, int m, int n, int incx, int incy, int lda) {
  const double x[2] = {1, 1}, y[2] = {1, 1}, alpha = 1.0;
  blasDger(zc, &m, &n, &alpha, x, &incx, y, &incy, a, &lda);
}
void dspmvWith(ZV_context *zc, double *y, int uplo, int n, int incx, int incy) {
  const double ap[3] = {1, 2, 3}, x[2] = {1, 1}, alpha = 1.0, beta = 0.5;
  blasDspmv(zc, uplo, &n, &alpha, ap, x, &incx, &beta, y, &incy);
}
void dsbmvWith(ZV_context *zc, double *y, int uplo, int n, int k, int lda, int incx, int incy) {
  // Two columns of two rows hold a band of k = 1 when lda is 2, which is why the valid entries in
  // the table use that pair.
  const double a[4] = {1, 2, 3, 4}, x[2] = {1, 1}, alpha = 1.0, beta = 0.5;
  blasDsbmv(zc, uplo, &n, &k, &alpha, a, &lda, x, &incx, &beta, y, &incy);
}

// The number is the position of the bad argument, counted from 1 after the context. For dgemv that
// gives trans 1, m 2, n 3, lda 6, incx 8 and incy 11. In dsbmv the leading dimension must be at
// least k + 1, so lda 1 with k = 1 is reported as argument 6.
const BadCall kBadCalls[] = {
    {"dgemv", 1, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 7, 1, 1, 1, 1, 1); }},
    {"dgemv", 1, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 0, 2, 2, 2, 1, 1); }},
    {"dgemv", 2, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 1, -1, 2, 2, 1, 1); }},
    {"dgemv", 3, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 2, 2, -2, 2, 1, 1); }},
    {"dgemv", 6, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 1, 2, 2, 1, 1, 1); }},
    {"dgemv", 8, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 1, 2, 2, 2, 0, 1); }},
    {"dgemv", 11, [](ZV_context *zc, double *y) { dgemvWith(zc, y, 1, 2, 2, 2, 1, 0); }},
    {"dgemv", 1, [](ZV_context *zc, double *y) {  // the row-major form takes no trans 3
       const double a[4] = {1, 2, 3, 4}, x[2] = {1, 1};
       blasDgemvByValue(zc, 3, 2, 2, a, 2, 1.0, 0.5, 2, x, 1, y, 1);
     }},
    {"dgemv", 6, [](ZV_context *zc, double *y) {
       const double a[6] = {1, 2, 3, 4, 5, 6}, x[2] = {1, 1};
       // The 1 after the array is too small for a matrix of 2 rows. It is reported as argument 6,
       // the place of lda in blasDgemv, although it stands fifth in this call.
       blasDgemvByValue(zc, 2, 2, 3, a, 1, 1.0, 0.5, 3, x, 1, y, 1);
     }},
    {"dtpsv", 1, [](ZV_context *zc, double *x) { dtpsvWith(zc, x, 3, 1, 1, 2, 1); }},
    {"dtpsv", 2, [](ZV_context *zc, double *x) { dtpsvWith(zc, x, 1, 4, 1, 2, 1); }},
    {"dtpsv", 3, [](ZV_context *zc, double *x) { dtpsvWith(zc, x, 1, 1, 0, 2, 1); }},
    {"dtpsv", 4, [](ZV_context *zc, double *x) { dtpsvWith(zc, x, 1, 1, 1, -1, 1); }},
    {"dtpsv", 7, [](ZV_context *zc, double *x) { dtpsvWith(zc, x, 2, 3, 2, 2, 0); }},
    {"dtrmv", 1, [](ZV_context *zc, double *x) { dtrmvWith(zc, x, 0, 1, 1, 2, 2, 1); }},
    {"dtrmv", 2, [](ZV_context *zc, double *x) { dtrmvWith(zc, x, 1, 0, 1, 2, 2, 1); }},
    {"dtrmv", 3, [](ZV_context *zc, double *x) { dtrmvWith(zc, x, 1, 1, 3, 2, 2, 1); }},
    {"dtrmv", 4, [](ZV_context *zc, double *x) { dtrmvWith(zc, x, 1, 1, 1, -2, 2, 1); }},
    {"dtrmv", 6, [](ZV_context *zc, double *x) { dtrmvWith(zc, x, 1, 1, 1, 2, 1, 1); }},
    {"dtrmv", 8, [](ZV_context *zc, double *x) { dtrmvWith(zc, x, 1, 1, 1, 2, 2, 0); }},
    {"dger", 1, [](ZV_context *zc, double *a) { dgerWith(zc, a, -1, 2, 1, 1, 2); }},
    {"dger", 2, [](ZV_context *zc, double *a) { dgerWith(zc, a, 2, -1, 1, 1, 2); }},
    {"dger", 5, [](ZV_context *zc, double *a) { dgerWith(zc, a, 2, 2, 0, 1, 2); }},
    {"dger", 7, [](ZV_context *zc, double *a) { dgerWith(zc, a, 2, 2, 1, 0, 2); }},
    {"dger", 9, [](ZV_context *zc, double *a) { dgerWith(zc, a, 2, 2, 1, 1, 1); }},
    {"dspmv", 1, [](ZV_context *zc, double *y) { dspmvWith(zc, y, 0, 2, 1, 1); }},
    {"dspmv", 2, [](ZV_context *zc, double *y) { dspmvWith(zc, y, 1, -2, 1, 1); }},
    {"dspmv", 6, [](ZV_context *zc, double *y) { dspmvWith(zc, y, 2, 2, 0, 1); }},
    {"dspmv", 9, [](ZV_context *zc, double *y) { dspmvWith(zc, y, 2, 2, 1, 0); }},
    {"dsbmv", 1, [](ZV_context *zc, double *y) { dsbmvWith(zc, y, 3, 2, 1, 2, 1, 1); }},
    {"dsbmv", 2, [](ZV_context *zc, double *y) { dsbmvWith(zc, y, 1, -2, 1, 2, 1, 1); }},
    {"dsbmv", 3, [](ZV_context *zc, double *y) { dsbmvWith(zc, y, 1, 2, -1, 2, 1, 1); }},
    {"dsbmv", 6, [](ZV_context *zc, double *y) { dsbmvWith(zc, y, 1, 2, 1, 1, 1, 1); }},
    {"dsbmv", 8, [](ZV_context *zc, double *y) { dsbmvWith(zc, y, 1, 2, 1, 2, 0, 1); }},
    {"dsbmv", 11, [](ZV_context *zc, double *y) { dsbmvWith(zc, y, 1, 2, 1, 2, 1, 0); }},
};

TEST_F(Level2, BadArgumentsWarnAndLeaveOutputs) {
  blastest::expectBadCallsWarn(zc(), kBadCalls);
}

TEST_F(Level2, QuickReturnsComeBeforeChecks) {
  zvtest::OutputCapture out(zc());
  double v[4] = {7, 8, 9, 10};
  // The selector 7 would be refused, but an empty dimension returns first, silently.
  dgemvWith(zc(), v, 7, 0, 1, 1, 1, 1);  // m = 0
  dgemvWith(zc(), v, 7, 1, 0, 1, 1, 1);  // n = 0
  {
    const int m = 2, n = 2, lda = 0, inc = 0;
    const double a[4] = {}, x[2] = {}, alpha = 0.0, beta = 1.0;
    // alpha 0 with beta 1 leaves y as it is by definition, so the call returns before looking at
    // the selector, lda 0 or the zero strides.
    blasDgemv(zc(), 9, &m, &n, &alpha, a, &lda, x, &inc, &beta, v, &inc);
  }
  dtpsvWith(zc(), v, 9, 9, 9, 0, 0);
  dtrmvWith(zc(), v, 9, 9, 9, 0, 0, 0);
  // m = 0 wins even over a negative n.
  dgerWith(zc(), v, 0, -1, 0, 0, 0);
  dspmvWith(zc(), v, 9, 0, 0, 0);
  dsbmvWith(zc(), v, 9, 0, -1, 0, 0, 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{7, 8, 9, 10}));
  // At outlev 0 a bad argument prints nothing either.
  zc()->options.outlev = 0;
  dtpsvWith(zc(), v, 1, 1, 1, -1, 1);
  // The captured text has never been cleared, so this also covers the calls above.
  EXPECT_EQ(out.text(), "");
}

}  // namespace
