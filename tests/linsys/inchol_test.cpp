// Incomplete Cholesky: shift search outcomes, column counts, the complete
// factor and the selection kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/random.h"
#include "linsys/inchol.h"

namespace {

// A symmetric matrix given densely (row-major) and its strictly lower
// triangle in 1-based compressed columns, each column's rows in a shuffled
// order.
struct SymInput {
  int32_t n = 0;
  std::vector<double> dense, diag, a;
  std::vector<int64_t> colPtr;
  std::vector<int32_t> rowIdx;
};

SymInput fromDense(int32_t n, const std::vector<double> &dense, uint64_t seed = 7) {
  SymInput s;
  s.n = n;
  s.dense = dense;
  s.colPtr.push_back(1);
  int32_t rng = static_cast<int32_t>(seed);
  for (int32_t j = 0; j < n; ++j) {
    s.diag.push_back(dense[j * n + j]);
    std::vector<int32_t> rows;
    for (int32_t i = j + 1; i < n; ++i)
      if (dense[i * n + j] != 0.0) rows.push_back(i);
    for (size_t q = rows.size(); q > 1; --q)
      std::swap(rows[q - 1], rows[static_cast<size_t>(randomUniform(&rng) * q)]);
    for (int32_t i : rows) {
      s.rowIdx.push_back(i + 1);
      s.a.push_back(dense[i * n + j]);
    }
    s.colPtr.push_back(static_cast<int64_t>(s.a.size()) + 1);
  }
  return s;
}

struct Factor {
  double alpha = 0.0;
  std::vector<double> l, ldiag, scale;
  std::vector<int64_t> colPtr;
  std::vector<int32_t> rowIdx;
  int64_t count(int32_t j) const { return colPtr[j + 1] - colPtr[j]; }
};

Factor factorise(const SymInput &s, int32_t fill, double alphaIn = 0.0) {
  Factor f;
  const int64_t nnz = static_cast<int64_t>(s.a.size());
  const size_t room = static_cast<size_t>(int64_t{s.n} * fill + nnz) + 1;
  f.l.assign(room, 0.0);
  f.rowIdx.assign(room, 0);
  f.ldiag.assign(s.n + 1, 0.0);
  f.colPtr.assign(s.n + 1, 0);
  f.scale.assign(s.n + 1, 0.0);
  std::vector<int32_t> iwork(3 * s.n + 1);
  std::vector<double> work1(s.n + 1);
  f.alpha = alphaIn;
  EXPECT_EQ(0, inchol_shifted_factor(s.n, nnz, s.a.data(), s.diag.data(), s.colPtr.data(),
                                     s.rowIdx.data(), f.l.data(), f.ldiag.data(),
                                     f.colPtr.data(), f.rowIdx.data(), fill, &f.alpha,
                                     iwork.data(), work1.data(), f.scale.data()));
  return f;
}

// L as a dense row-major n x n matrix.
std::vector<double> denseL(const Factor &f, int32_t n) {
  std::vector<double> L(n * n, 0.0);
  for (int32_t j = 0; j < n; ++j) {
    L[j * n + j] = f.ldiag[j];
    for (int64_t p = f.colPtr[j]; p < f.colPtr[j + 1]; ++p)
      L[(f.rowIdx[p - 1] - 1) * n + j] = f.l[p - 1];
  }
  return L;
}

bool rowsAscending(const Factor &f, int32_t n) {
  for (int32_t j = 0; j < n; ++j)
    for (int64_t p = f.colPtr[j]; p + 1 < f.colPtr[j + 1]; ++p)
      if (f.rowIdx[p - 1] >= f.rowIdx[p] || f.rowIdx[p - 1] <= j + 1) return false;
  return true;
}

// Sparse symmetric positive definite test matrix: random off-diagonals in
// [-1, 1] with the given density, dominant diagonal; column 0 coupled to
// every other variable when `hub` is set.
std::vector<double> sparseSpd(int32_t n, double density, bool hub, uint64_t seed) {
  int32_t rng = static_cast<int32_t>(seed);
  std::vector<double> m(n * n, 0.0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j)
      if ((hub && j == 0) || randomUniform(&rng) < density)
        m[i * n + j] = m[j * n + i] = 2.0 * randomUniform(&rng) - 1.0;
  for (int32_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) s += std::fabs(m[i * n + j]);
    m[i * n + i] = s + 1.0;
  }
  return m;
}

}  // namespace

// The shift the search ends with, on diagonal matrices and on the 2 x 2
// matrix [[0, b], [b, 1]], whose scaled form needs a shift of about |b|.
TEST(IncompleteCholesky, ShiftSearchOutcomes) {
  const double lo1 = 0.001, lo2 = 0.001 / 512, lo3 = 0.001 / (512.0 * 512.0);
  struct Case {
    const char *name;
    std::vector<double> dense;
    double alpha;
  } cases[] = {
      {"positive diagonal", {4, 0, 0, 9}, 0.0},
      {"zero diagonal, every bound works", {0, 0, 0, 2}, lo3},
      {"needs the first bound", {0, 7e-4, 7e-4, 1}, lo1},
      {"needs the second bound", {0, 0.7 * lo2, 0.7 * lo2, 1}, lo2},
      {"indefinite diagonal doubles", {1, 0, 0, -1}, 2.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SymInput s = fromDense(2, c.dense);
    const Factor f = factorise(s, 2);
    EXPECT_EQ(c.alpha, f.alpha);
    // The factor reproduces A + alpha D^-2 (complete here).
    const std::vector<double> L = denseL(f, 2);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j <= i; ++j) {
        double llt = 0.0;
        for (int k = 0; k < 2; ++k) llt += L[i * 2 + k] * L[j * 2 + k];
        const double shift = i == j ? f.alpha / (f.scale[i] * f.scale[i]) : 0.0;
        EXPECT_NEAR(c.dense[i * 2 + j] + shift, llt, 1e-12 * (1 + std::fabs(llt)));
      }
  }
  const SymInput diag = fromDense(2, {4, 0, 0, 9});
  const Factor f = factorise(diag, 0);
  EXPECT_DOUBLE_EQ(2.0, f.ldiag[0]);
  EXPECT_DOUBLE_EQ(3.0, f.ldiag[1]);
  EXPECT_EQ(0, f.count(0) + f.count(1));
}

// A given lower bound replaces 0.001 as the starting shift of a matrix with a
// zero diagonal entry.
TEST(IncompleteCholesky, GivenShiftBound) {
  const SymInput s = fromDense(2, {0, 0, 0, 1});
  EXPECT_EQ(0.5 / (512.0 * 512.0), factorise(s, 1, 0.5).alpha);
}

// fill 0 keeps each column's count; fill >= n gives the complete factor with
// ascending rows, for columns of up to 20 candidates and of more.
TEST(IncompleteCholesky, ColumnCountsAndCompleteFactor) {
  const int32_t n = 30;
  const SymInput s = fromDense(n, sparseSpd(n, 0.15, true, 11), 5);
  const Factor kept = factorise(s, 0);
  EXPECT_EQ(0.0, kept.alpha);
  for (int32_t j = 0; j < n; ++j) EXPECT_EQ(s.colPtr[j + 1] - s.colPtr[j], kept.count(j)) << j;
  EXPECT_TRUE(rowsAscending(kept, n));

  const Factor full = factorise(s, n);
  EXPECT_EQ(0.0, full.alpha);
  EXPECT_GT(full.count(0), 20);
  EXPECT_TRUE(rowsAscending(full, n));
  const std::vector<double> L = denseL(full, n);
  double worst = 0.0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      double llt = 0.0;
      for (int32_t k = 0; k < n; ++k) llt += L[i * n + k] * L[j * n + k];
      worst = std::max(worst, std::fabs(llt - s.dense[i * n + j]));
    }
  EXPECT_LT(worst, 1e-12 * n);

  // The two triangular solves invert L L^T = A; other tasks do nothing.
  std::vector<double> b(n), x(n);
  for (int32_t i = 0; i < n; ++i) b[i] = x[i] = std::sin(1.0 + i);
  inchol_solve_triangular(n, full.l.data(), full.ldiag.data(), full.colPtr.data(),
                          full.rowIdx.data(), x.data(), 3);
  EXPECT_EQ(b, x);
  inchol_solve_triangular(n, full.l.data(), full.ldiag.data(), full.colPtr.data(),
                          full.rowIdx.data(), x.data(), 1);
  inchol_solve_triangular(n, full.l.data(), full.ldiag.data(), full.colPtr.data(),
                          full.rowIdx.data(), x.data(), 2);
  for (int32_t i = 0; i < n; ++i) {
    double ax = 0.0;
    for (int32_t j = 0; j < n; ++j) ax += s.dense[i * n + j] * x[j];
    EXPECT_NEAR(b[i], ax, 1e-12);
  }
}

// Selection leaves the largest magnitudes from kth on, with heavy ties.
TEST(IncompleteCholesky, SelectLargest) {
  int32_t rng = 3;
  for (int32_t k : {2, 5, 21, 64, 200}) {
    std::vector<double> x(k);
    for (double &v : x) {
      const double sign = randomUniform(&rng) < 0.5 ? -1.0 : 1.0;
      v = sign * static_cast<int>(randomUniform(&rng) * 4);  // many ties
    }
    for (int32_t kth = 1; kth <= k; kth += std::max(1, k / 7)) {
      std::vector<int32_t> keys(k);
      for (int32_t i = 0; i < k; ++i) keys[i] = i + 1;
      inchol_select_largest(k, x.data(), keys.data(), kth);
      std::vector<int32_t> sorted = keys;
      std::sort(sorted.begin(), sorted.end());
      for (int32_t i = 0; i < k; ++i) ASSERT_EQ(i + 1, sorted[i]);
      const double at = std::fabs(x[keys[kth - 1] - 1]);
      for (int32_t i = 0; i < k; ++i) {
        const double v = std::fabs(x[keys[i] - 1]);
        if (i < kth - 1) {
          EXPECT_LE(v, at) << k << " " << kth;
        } else if (i > kth - 1) {
          EXPECT_GE(v, at) << k << " " << kth;
        }
      }
    }
  }
}
