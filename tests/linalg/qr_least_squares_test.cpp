// Least-squares services on the pivoted QR of a transposed Jacobian.
#include "linalg/qr_least_squares.h"

#include "blas_test_support.h"
#include "dense_test_support.h"

namespace {

using densetest::Matrix;
using densetest::multiply;

// One factorisation group sized as the owning methods size it.
struct Group {
  // The order of declaration matters: d and lwork are computed from rows and cols, and then size
  // the arrays declared below them. The starting rank of -1 is not a possible rank, so a rank that
  // was not set stands out.
  int rows, cols, d, lwork, rank = -1;
  // a is a copy of the matrix passed in, so a test can still multiply with its own original after
  // the factorisation.
  Matrix a, q;
  // jpvt holds 1-based column numbers, while invPerm is 0-based and inverts it: invPerm[jpvt[i] -
  // 1] is i.
  std::vector<int> jpvt, invPerm;
  std::vector<double> tau, work;
  int status = 99;

  // A negative lda selects the number of rows; another value is handed on unchanged, which lets a
  // test provoke a failure.
  Group(ZV_context *zc, const Matrix &jt, double rankTol, int lda = -1)
      : rows(jt.rows), cols(jt.cols), d(std::max(rows, cols)), lwork(66 * d + 64), a(jt),
        q(rows, rows, -9.0), jpvt(d + 1), invPerm(d + 1, -1), tau(d + 1), work(lwork) {
    // A matrix without rows or columns has no storage, and data() of an empty vector may be null.
    // One dummy entry gives the call a real address.
    if (a.v.empty()) a.v.push_back(0.0);
    if (q.v.empty()) q.v.push_back(0.0);
    status = qrFactorJacobian(zc, rows, cols, a.data(), q.data(), lda < 0 ? rows : lda, rankTol,
                              jpvt.data(), invPerm.data(), tau.data(), &rank, work.data(), lwork);
  }
  std::vector<double> leastSquares(ZV_context *zc, const std::vector<double> &b) {
    // The extra entry keeps data() usable when there are no columns and is cut off again below.
    // The fill of -5 exposes entries that the solve did not write.
    std::vector<double> x(cols + 1, -5.0);
    EXPECT_EQ(qrLeastSquaresSolve(zc, rows, cols, rank, a.data(), rows, jpvt.data(), tau.data(),
                                  work.data(), lwork, b.data(), x.data()),
              0);
    x.resize(cols);
    return x;
  }
  std::vector<double> minNorm(ZV_context *zc, const std::vector<double> &b) {
    // The sizes are reversed against leastSquares: b has one entry per column and x one per row.
    std::vector<double> x(rows, -5.0);
    EXPECT_EQ(qrMinNormSolve(zc, rows, cols, rank, a.data(), q.data(), rows, invPerm.data(),
                             b.data(), x.data()),
              0);
    return x;
  }
  // Neither the triangular factor nor the pivots are passed, only q and the rank.
  std::vector<double> project(ZV_context *zc, const std::vector<double> &v) {
    std::vector<double> out(rows, -5.0);
    qrProjectNullSpace(zc, rows, cols, rank, q.data(), rows, v.data(), out.data());
    return out;
  }
  // With A P = Q R, the product A^T A equals P R^T R P^T, so the triangular factor and the
  // permutation suffice and q and tau are not passed.
  std::vector<double> normal(ZV_context *zc, const std::vector<double> &b) {
    std::vector<double> x(cols, -5.0);
    qrSolveNormalEquations(zc, rows, cols, rank, a.data(), rows, jpvt.data(), invPerm.data(),
                           b.data(), x.data());
    return x;
  }
};

Matrix column(const std::vector<double> &v) {
  Matrix m(int(v.size()), 1);
  m.v = v;
  return m;
}

class QrLeastSquares : public ::testing::Test {
 protected:
  blastest::BackendContext backend_{0};
  ZV_context *zc() { return backend_.get(); }
  // GoogleTest builds a new fixture for each test, so the random sequence restarts from this seed.
  // Within a test, adding or moving a draw changes the later data.
  std::mt19937_64 rng_{23};
  std::vector<double> random(int n) { return densetest::randomMatrix(rng_, n, 1).v; }
};

TEST_F(QrLeastSquares, NoConstraints) {
  // With no columns, d is 5 and the workspace still has 66 * 5 + 64 = 394 entries. The
  // factorisation must set q to the identity exactly, overwriting its fill of -9.
  Group g(zc(), Matrix(5, 0), 1e-8);
  EXPECT_EQ(g.status, 0);
  EXPECT_EQ(g.rank, 0);
  EXPECT_EQ(densetest::distance(g.q, densetest::identity(5)), 0.0);
  EXPECT_EQ(g.minNorm(zc(), {}), std::vector<double>(5, 0.0));
  const auto v = random(5);
  EXPECT_EQ(g.project(zc(), v), v);
}

TEST_F(QrLeastSquares, SquareNonsingularSystem) {
  const Matrix a = densetest::randomMatrix(rng_, 6, 6);
  Group g(zc(), a, 1e-10);
  EXPECT_EQ(g.rank, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g.invPerm[g.jpvt[i] - 1], i);
  const auto x = random(6);
  const auto b = multiply(a, column(x)).v;
  blastest::expectNear(g.leastSquares(zc(), b), x, 1e-12, "least squares");
  // Six independent columns span the whole space, so nothing is left to project onto and a random
  // vector goes to zero.
  blastest::expectNear(g.project(zc(), random(6)), std::vector<double>(6, 0.0), 1e-14, "project");
}

// A tall transposed Jacobian of full column rank.
TEST_F(QrLeastSquares, MultipliersStepsAndProjections) {
  const int n = 9, m = 4;
  const Matrix a = densetest::randomMatrix(rng_, n, m);
  Group g(zc(), a, 1e-10);
  // The identities below hold only at full rank, so the test stops here otherwise.
  ASSERT_EQ(g.rank, m);
  // Least squares: the residual is orthogonal to the columns of A.
  const auto grad = random(n);
  const auto lambda = g.leastSquares(zc(), grad);
  Matrix residual = column(grad);
  const Matrix fit = multiply(a, column(lambda));
  for (int i = 0; i < n; ++i) residual(i, 0) -= fit(i, 0);
  blastest::expectNear(multiply(a, residual, true).v, std::vector<double>(m, 0.0), 1e-13, "A^T r");
  // Minimum norm: A^T x = b with x in the range of A (no null-space part).
  const auto b = random(m);
  const auto x = g.minNorm(zc(), b);
  blastest::expectNear(multiply(a, column(x), true).v, b, 1e-13, "A^T x = b");
  blastest::expectNear(g.project(zc(), x), std::vector<double>(n, 0.0), 1e-13, "x in range");
  // Projection: A^T out = 0, and v - out is A times the normal-equation
  // solution of A^T A y = A^T v.
  const auto v = random(n);
  const auto out = g.project(zc(), v);
  blastest::expectNear(multiply(a, column(out), true).v, std::vector<double>(m, 0.0), 1e-13,
                       "A^T out");
  // y solves A^T A y = A^T v, which makes A y the part of v in the range of A. What the projection
  // removed must be the same vector.
  const auto y = g.normal(zc(), multiply(a, column(v), true).v);
  const Matrix ay = multiply(a, column(y));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(v[i] - out[i], ay(i, 0), 1e-12);
}

TEST_F(QrLeastSquares, DuplicatedConstraintGradient) {
  const int n = 7;
  Matrix a = densetest::randomMatrix(rng_, n, 4);
  for (int i = 0; i < n; ++i) a(i, 3) = a(i, 1);  // constraint 3 repeats constraint 1
  Group g(zc(), a, 1e-10);
  EXPECT_EQ(g.rank, 3);
  // grad = 2*g0 + 3*g1 - g2: the later-pivoted copy of g1 gets exactly 0.
  std::vector<double> grad(n);
  for (int i = 0; i < n; ++i) grad[i] = 2 * a(i, 0) + 3 * a(i, 1) - a(i, 2);
  const auto lambda = g.leastSquares(zc(), grad);
  // Position 3 is the first one beyond the rank of 3. The two equal columns have equal norms, so
  // which of them is pivoted first is left open and both outcomes are accepted.
  const int later = g.jpvt[3] - 1;  // the copy in the dependent position
  ASSERT_TRUE(later == 1 || later == 3);
  const int earlier = later == 1 ? 3 : 1;
  EXPECT_EQ(lambda[later], 0.0);
  // The copy that was pivoted earlier carries the whole weight 3, rather than sharing it with its
  // twin.
  EXPECT_NEAR(lambda[earlier], 3.0, 1e-12);
  EXPECT_NEAR(lambda[0], 2.0, 1e-12);
  EXPECT_NEAR(lambda[2], -1.0, 1e-12);
  const auto y = g.normal(zc(), random(4));
  EXPECT_EQ(y[later], 0.0);
}

TEST_F(QrLeastSquares, RankToleranceAboveEveryPivot) {
  const Matrix a = densetest::randomMatrix(rng_, 5, 3);
  // Entries lie between -1 and 1, so a column of five has a norm of at most sqrt(5), about 2.24,
  // and no pivot comes near 1e6.
  Group g(zc(), a, 1e6);
  EXPECT_EQ(g.rank, 0);
  EXPECT_EQ(g.leastSquares(zc(), random(5)), std::vector<double>(3, 0.0));
  EXPECT_EQ(g.minNorm(zc(), random(3)), std::vector<double>(5, 0.0));
  const auto v = random(5);
  // At rank 0 the whole space counts as null space, so v comes back up to rounding.
  blastest::expectNear(g.project(zc(), v), v, 1e-14, "project");
}

TEST_F(QrLeastSquares, DebugMessages) {
  zvtest::OutputCapture out(zc());
  Matrix a = densetest::randomMatrix(rng_, 4, 3);
  // Column 2 becomes twice column 0, which leaves two independent columns out of three, as the
  // message below reports.
  for (int i = 0; i < 4; ++i) a(i, 2) = 2 * a(i, 0);
  { Group g(zc(), a, 1e-10); }
  EXPECT_EQ(out.text(), "");  // debug 0: silent
  zc()->options.debug = 1;
  {
    Group g(zc(), a, 1e-10);
    EXPECT_EQ(out.text(),
              "Jacobian matrix is rank deficient: numRows=4, numCols=3 rank=2, "
              "rankTol=1.000000e-10\n");
    // A product with Q^T that fails leaves x alone and reports its status.
    out.clear();
    std::vector<double> b(4, 1.0), x(3, 7.0);
    // The workspace length of 0, in place of g.lwork, is what makes the product fail. The 7.0
    // entries of x then show that it was not written.
    EXPECT_EQ(qrLeastSquaresSolve(zc(), 4, 3, g.rank, g.a.data(), 4, g.jpvt.data(), g.tau.data(),
                                  g.work.data(), 0, b.data(), x.data()),
              -12);
    EXPECT_EQ(out.text(), "QR LS solve failed with status -12\n");
    EXPECT_EQ(x, std::vector<double>(3, 7.0));
  }
  // A factorisation that fails is logged and leaves no pivot entries to map.
  out.clear();
  // A leading dimension of 2 is too small for four rows, so the factorisation rejects its
  // arguments.
  Group bad(zc(), a, 1e-10, 2);
  EXPECT_NE(out.text().find("*** QR Jacobian factor failed with status -4\n"), std::string::npos);
  // The returned status is -5 although the logged one is -4, so each is checked by its own value.
  EXPECT_EQ(bad.status, -5);
  // The constructor filled invPerm with -1, and that value must survive.
  EXPECT_EQ(bad.invPerm[0], -1);
}

}  // namespace
