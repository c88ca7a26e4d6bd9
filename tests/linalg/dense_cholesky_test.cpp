// Cholesky factorisation and solves, triangular solves and the LINPACK
// routines, checked by residuals on real matrices and reference LAPACK.
#include "linalg/dense_cholesky.h"
#include "linalg/dense_linpack.h"

#include <limits>

#include "blas_test_support.h"
#include "dense_test_support.h"

namespace {

using densetest::Matrix;
using densetest::multiply;

// Each test gets a new fixture, and so a fresh context and a generator restarted from the same
// seed. The matrices are therefore the same from run to run and do not depend on which tests ran
// before.
class Cholesky : public ::testing::Test {
 protected:
  blastest::BackendContext backend_{0};
  ZV_context *zc() { return backend_.get(); }
  std::mt19937_64 rng_{17};
};

// The factor as a full triangular matrix (the other triangle zeroed).
Matrix factorOf(const Matrix &a, bool upper) {
  Matrix f(a.rows, a.cols);
  for (int j = 0; j < a.cols; ++j) {
    for (int i = 0; i < a.rows; ++i) {
      // The upper factor keeps i <= j and the lower one i >= j, so the diagonal belongs to both.
      if (upper ? i <= j : i >= j) f(i, j) = a(i, j);
    }
  }
  return f;
}

TEST_F(Cholesky, BlockedAndUnblockedFactorsAgree) {
  for (int n : {1, 64, 65, 200}) {
    const Matrix a = densetest::spdMatrix(rng_, n);
    for (int uplo : {1, 2}) {
      const bool upper = uplo == 1;
      Matrix blocked = a, unblocked = a;
      // The untouched triangle keeps a marker.
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          if (upper ? i > j : i < j) blocked(i, j) = unblocked(i, j) = 42.0;
        }
      }
      int info = -1, info2 = -1;
      lapackDpotrf(zc(), uplo, &n, blocked.data(), &n, &info);
      lapackDpotf2(zc(), uplo, &n, unblocked.data(), &n, &info2);
      ASSERT_EQ(info, 0);
      ASSERT_EQ(info2, 0);
      const Matrix f = factorOf(blocked, upper);
      // With ft as the transpose of f, an upper factor rebuilds a as f^T * f and a lower one as f
      // * f^T.
      Matrix ft(n, n);
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) ft(i, j) = f(j, i);
      }
      const Matrix rebuilt = upper ? multiply(ft, f) : multiply(f, ft);
      EXPECT_LE(densetest::distance(rebuilt, a), 1e-12 * densetest::frobenius(a)) << n;
      // The distance covers the marked triangle too; both copies hold 42 there, so it adds nothing
      // as long as neither routine writes to it.
      EXPECT_LE(densetest::distance(blocked, unblocked), 1e-12 * densetest::frobenius(a)) << n;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          if (upper ? i > j : i < j) {
            ASSERT_EQ(blocked(i, j), 42.0);
          }
        }
      }
      // Reference LAPACK gives the same factor.
      Matrix ref = a;
      const char c = upper ? 'U' : 'L';
      dpotrf_(&c, &n, ref.data(), &n, &info);
      // The reference leaves the input values in the other triangle of ref, so factorOf must drop
      // them before the comparison.
      EXPECT_LE(densetest::distance(factorOf(ref, upper), f), 1e-11 * densetest::frobenius(f));
      // Solves with the factor.
      const Matrix x = densetest::randomMatrix(rng_, n, 3);
      // b is built from a known x and the solve overwrites b with its solution, so the two can be
      // compared directly.
      Matrix b = multiply(a, x);
      int nrhs = 3;
      lapackDpotrs(zc(), uplo, &n, &nrhs, blocked.data(), &n, b.data(), &n, &info);
      ASSERT_EQ(info, 0);
      EXPECT_LE(densetest::distance(b, x), 1e-10 * densetest::frobenius(x)) << n;
    }
  }
}

TEST_F(Cholesky, FailingPivotsReportTheirOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  // bad is a zero-based index and info a one-based order, so a spoiled a(80, 80) gives 81. The
  // leading part before it stays positive definite, so the factorisation must get exactly that far
  // with either triangle.
  struct Case {
    int n, bad;
    double value;  // replaces a(bad, bad)
    int wantInfo;
  } cases[] = {
      {5, 2, inf, 3},        {5, 2, std::nan(""), 3}, {5, 0, -1.0, 1},
      {100, 80, -1e6, 81},   {100, 80, inf, 81},      {130, 64, -1e6, 65},
  };
  for (const Case &c : cases) {
    for (int uplo : {1, 2}) {
      Matrix a = densetest::spdMatrix(rng_, c.n);
      a(c.bad, c.bad) = c.value;
      int n = c.n, info = 0;
      lapackDpotrf(zc(), uplo, &n, a.data(), &n, &info);
      EXPECT_EQ(info, c.wantInfo) << "n " << c.n << " uplo " << uplo;
      // The rejected pivot stays on the diagonal, reduced by the squares of the factor entries
      // before it. Infinity and NaN survive that, and -1e6 only becomes more negative; with bad =
      // 0 nothing is subtracted.
      const double pivot = a(c.bad, c.bad);
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(pivot));
      } else if (std::isinf(c.value)) {
        EXPECT_EQ(pivot, inf);
      } else {
        EXPECT_LE(pivot, 0.0);
      }
    }
  }
}

// A result of -k names argument k, counted from uplo as 1 with the array pointers included. That
// makes lda number 4 in the factorisation but 5 in the solve, where ldb is 7. Zero sizes are valid
// and return 0.
TEST_F(Cholesky, ArgumentErrors) {
  double a[4] = {4, 0, 0, 4}, b[2] = {1, 1};
  auto potrf = [&](int uplo, int n, int lda) {
    // No expected result is 99, so a call that leaves info unset cannot pass.
    int info = 99;
    lapackDpotrf(zc(), uplo, &n, a, &lda, &info);
    return info;
  };
  EXPECT_EQ(potrf(0, 2, 2), -1);
  EXPECT_EQ(potrf(1, -1, 2), -2);
  EXPECT_EQ(potrf(2, 2, 1), -4);
  EXPECT_EQ(potrf(1, 0, 1), 0);
  auto potrs = [&](int uplo, int n, int nrhs, int lda, int ldb) {
    int info = 99;
    lapackDpotrs(zc(), uplo, &n, &nrhs, a, &lda, b, &ldb, &info);
    return info;
  };
  EXPECT_EQ(potrs(3, 2, 1, 2, 2), -1);
  EXPECT_EQ(potrs(1, -2, 1, 2, 2), -2);
  EXPECT_EQ(potrs(1, 2, -1, 2, 2), -3);
  EXPECT_EQ(potrs(1, 2, 1, 1, 2), -5);
  EXPECT_EQ(potrs(1, 2, 1, 2, 1), -7);
  EXPECT_EQ(potrs(1, 2, 0, 2, 2), 0);
}

TEST_F(Cholesky, TriangularSolveChecksTheDiagonal) {
  double a[4] = {2, 1, 0, 4};  // lower: [2 0; 1 4]
  double b[2] = {2, 9};
  int n = 2, nrhs = 1, info = 99;
  // Selectors 2, 1, 2 mean lower, not transposed and non-unit: b[0] = 2 / 2 = 1, then b[1] = (9 -
  // 1 * 1) / 4 = 2.
  lapackDtrtrs(zc(), 2, 1, 2, &n, &nrhs, a, &n, b, &n, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(b[1], 2.0);
  a[3] = 0.0;
  // The zero at diagonal position 2 is found before b is changed, so b keeps the solution (1, 2).
  // The unit-diagonal call below starts from it and gets 2 - 1 * 1 = 1.
  lapackDtrtrs(zc(), 2, 1, 2, &n, &nrhs, a, &n, b, &n, &info);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(b[1], 2.0);
  lapackDtrtrs(zc(), 2, 1, 1, &n, &nrhs, a, &n, b, &n, &info);  // unit: diagonal not read
  EXPECT_EQ(info, 0);
  EXPECT_EQ(b[1], 1.0);
  // Each row holds uplo, trans, diag, n, nrhs, lda and ldb, one of them invalid. The pointers a
  // and b are arguments 6 and 8, so the last two codes are -7 and -9.
  const int bad[][7] = {{0, 1, 1, 2, 1, 2, 2}, {1, 4, 1, 2, 1, 2, 2}, {1, 1, 3, 2, 1, 2, 2},
                        {1, 1, 1, -1, 1, 2, 2}, {1, 1, 1, 2, -1, 2, 2}, {1, 1, 1, 2, 1, 1, 2},
                        {1, 1, 1, 2, 1, 2, 1}};
  const int want[] = {-1, -2, -3, -4, -5, -7, -9};
  for (int i = 0; i < 7; ++i) {
    const int *c = bad[i];
    lapackDtrtrs(zc(), c[0], c[1], c[2], &c[3], &c[4], a, &c[5], b, &c[6], &info);
    EXPECT_EQ(info, want[i]);
  }
}

// ---- LINPACK routines on row-stored matrices ----

// Row-stored copy of a column-major matrix.
std::vector<double> byRows(const Matrix &a) {
  std::vector<double> r(a.v.size());
  for (int i = 0; i < a.rows; ++i) {
    for (int j = 0; j < a.cols; ++j) r[size_t(i) * a.cols + j] = a(i, j);
  }
  return r;
}

TEST_F(Cholesky, LinpackLuSolvesTheRowStoredSystem) {
  const int n = 12;
  const Matrix a = densetest::randomMatrix(rng_, n, n);
  const Matrix x = densetest::randomMatrix(rng_, n, 1);
  for (int job : {0, 1}) {
    Matrix at(n, n);
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) at(i, j) = a(j, i);
    }
    // Job 0 solves with a itself and job 1 with its transpose, as seen from the row-stored matrix.
    Matrix b = multiply(job == 0 ? a : at, x);
    // The factorisation overwrites its input, so lu is refilled for each job.
    auto lu = byRows(a);
    std::vector<int> ipvt(n);
    int info = -1;
    linpackDgefa(zc(), lu.data(), n, n, ipvt.data(), &info);
    ASSERT_EQ(info, 0);
    for (int p : ipvt) {
      EXPECT_GE(p, 1);
      EXPECT_LE(p, n);
    }
    linpackDgesl(zc(), lu.data(), n, n, ipvt.data(), b.data(), job);
    EXPECT_LE(densetest::distance(b, x), 1e-10) << "job " << job;
  }
}

TEST_F(Cholesky, LinpackLuReportsTheLastZeroPivot) {
  // Upper triangular with only u(n,n) zero.
  const int n = 4;
  std::vector<double> u = {1, 2, 3, 4, 0, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0, 0};
  std::vector<int> ipvt(n);
  int info = -1;
  linpackDgefa(zc(), u.data(), n, n, ipvt.data(), &info);
  EXPECT_EQ(info, 4);
  EXPECT_EQ(ipvt, (std::vector<int>{1, 2, 3, 4}));
  // Two zero columns: the elimination runs to the end, info is the last.
  std::vector<double> s = {0, 1, 0, 2, 0, 3, 0, 1, 0, 4, 0, 1, 0, 5, 0, 2};
  // Columns 1 and 3 of s are zero: step 1 sets info to 1, step 3 replaces it with 3, and the last
  // pivot is nonzero.
  linpackDgefa(zc(), s.data(), n, n, ipvt.data(), &info);
  EXPECT_EQ(info, 3);
}

TEST_F(Cholesky, LinpackCholeskyAndTriangularSolve) {
  const int n = 9;
  const Matrix a = densetest::spdMatrix(rng_, n);
  auto r = byRows(a);
  int info = -1;
  linpackDpofa(zc(), r.data(), n, n, &info);
  ASSERT_EQ(info, 0);
  Matrix f(n, n);  // R from the upper triangle of the row-stored result
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) f(i, j) = r[size_t(i) * n + j];
  }
  // The third argument transposes the first operand, so the product is R^T * R.
  EXPECT_LE(densetest::distance(multiply(f, f, true), a), 1e-12 * densetest::frobenius(a));
  Matrix bad = a;
  bad(4, 4) = -100.0;
  auto rb = byRows(bad);
  linpackDpofa(zc(), rb.data(), n, n, &info);
  EXPECT_EQ(info, 5);

  // Column-major triangular solves: upper f, lower f^T, both ways.
  Matrix lower(n, n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) lower(i, j) = f(j, i);
  }
  const Matrix x = densetest::randomMatrix(rng_, n, 1);
  // The ones digit of job selects a lower (0) or upper (1) matrix and the tens digit the
  // transposed system, so 11 solves with f^T.
  struct Case {
    const Matrix *t;
    int job;
    bool transpose;
  } cases[] = {{&lower, 0, false}, {&f, 1, false}, {&lower, 10, true}, {&f, 11, true}};
  for (const Case &c : cases) {
    Matrix b = multiply(*c.t, x, c.transpose);
    linpackDtrsl(zc(), c.t->data(), n, n, b.data(), c.job, &info);
    EXPECT_EQ(info, 0);
    EXPECT_LE(densetest::distance(b, x), 1e-12) << "job " << c.job;
  }
  Matrix singular = f;
  singular(0, 0) = 0.0;
  Matrix b = x;
  // The zero diagonal entry is reported by its one-based position before b is changed, so b still
  // equals x.
  linpackDtrsl(zc(), singular.data(), n, n, b.data(), 1, &info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(b.v, x.v);
}

TEST_F(Cholesky, DebugTimingCountsTheFactorisations) {
  const int n = 5;
  Matrix a = densetest::spdMatrix(rng_, n);
  int info = 0, zero = 0, bad = -1;
  zc()->options.debug = 1;
  lapackDpotrf(zc(), 1, &n, a.data(), &n, &info);
  lapackDpotrf(zc(), 1, &zero, a.data(), &n, &info);  // empty: not timed
  lapackDpotrf(zc(), 1, &bad, a.data(), &n, &info);   // invalid: not timed
  std::vector<double> b(n, 1.0);
  // This is the second counted call, after the one valid factorisation, whose upper factor in a it
  // solves with.
  linpackDtrsl(zc(), a.data(), n, n, b.data(), 1, &info);
  EXPECT_EQ(zc()->lapackCallCount, 2);
  zc()->options.debug = 0;
  linpackDtrsl(zc(), a.data(), n, n, b.data(), 1, &info);
  EXPECT_EQ(zc()->lapackCallCount, 2);
}

}  // namespace
