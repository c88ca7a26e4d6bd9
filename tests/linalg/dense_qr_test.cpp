// Householder QR with column pivoting, the products with Q and the forming
// of Q, checked by residuals, orthogonality and reference LAPACK.
#include "linalg/dense_qr.h"

#include "blas_test_support.h"
#include "dense_test_support.h"

namespace {

using densetest::Matrix;
using densetest::multiply;

// For an m x n input, r is m x n and q is m x m. jpvt holds one-based column numbers of the input.
// When info is not 0, r and q are left unfilled.
struct Factors {
  Matrix r, q;
  std::vector<int> jpvt;
  std::vector<double> tau;
  int info = 0;
};

// A*P = Q*R by lapackDgeqp3 and lapackDorgqr; Q is m x m.
Factors pivotedQr(ZV_context *zc, const Matrix &a, std::vector<int> jpvt = {},
                  int lworkOverride = 0) {
  Factors f;
  int m = a.rows, n = a.cols, lda = std::max(1, m);
  Matrix qr = a;
  // Zero entries leave the columns free to be pivoted; a nonzero entry fixes its column at the
  // front.
  f.jpvt = jpvt.empty() ? std::vector<int>(n, 0) : jpvt;
  // tau is longer than the min(m, n) reflectors; the zero fill keeps the spare entries inside the
  // range 0 to 2 that is checked later.
  f.tau.assign(std::max(1, std::max(m, n)), 0.0);
  const int lwork = lworkOverride > 0 ? lworkOverride : 34 * std::max(m, n) + 32;
  // An override limits only the length reported to lapackDgeqp3. The buffer itself holds at least
  // 32 * m values, because forming the m columns of Q uses it too.
  std::vector<double> work(size_t(std::max(lwork, 32 * m)) + 1);
  lapackDgeqp3(zc, &m, &n, qr.data(), &lda, f.jpvt.data(), f.tau.data(), work.data(), &lwork,
               &f.info);
  if (f.info != 0) return f;
  const int k = std::min(m, n);
  f.q = Matrix(m, m);
  // The first k columns carry the reflectors below the diagonal. lapackDorgqr expands them in
  // place to all m columns, so a tall matrix also gets a full square Q.
  for (int j = 0; j < k; ++j) {
    for (int i = 0; i < m; ++i) f.q(i, j) = qr(i, j);
  }
  int lworkQ = int(work.size()), info = 0;
  lapackDorgqr(zc, &m, &m, &k, f.q.data(), &lda, f.tau.data(), work.data(), &lworkQ, &info);
  EXPECT_EQ(info, 0);
  f.r = Matrix(m, n);
  for (int j = 0; j < n; ++j) {
    // The bound m - 1 matters for wide matrices, where the columns from m on are full; what lies
    // below the diagonal belongs to the reflectors and stays out of R.
    for (int i = 0; i <= std::min(j, m - 1); ++i) f.r(i, j) = qr(i, j);
  }
  return f;
}

Matrix permuted(const Matrix &a, const std::vector<int> &jpvt) {
  Matrix p(a.rows, a.cols);
  for (int j = 0; j < a.cols; ++j) {
    // jpvt[j] is the one-based number of the input column that ended up at position j.
    for (int i = 0; i < a.rows; ++i) p(i, j) = a(i, jpvt[j] - 1);
  }
  return p;
}

void expectValidFactorisation(const Matrix &a, const Factors &f, const char *what) {
  ASSERT_EQ(f.info, 0) << what;
  // The floor of 1 keeps the tolerance from shrinking towards zero for a matrix of tiny norm.
  const double scale = std::max(1.0, densetest::frobenius(a));
  EXPECT_LE(densetest::distance(permuted(a, f.jpvt), multiply(f.q, f.r)), 1e-12 * scale) << what;
  EXPECT_LE(densetest::distance(multiply(f.q, f.q, true), densetest::identity(a.rows)), 1e-12)
      << what;
  // This QR keeps the diagonal of R non-negative. A reflector may then have to be a pure sign
  // flip, which needs tau = 2, the upper end of the range checked below.
  for (int i = 0; i < std::min(a.rows, a.cols); ++i) EXPECT_GE(f.r(i, i), 0.0) << what << " " << i;
  for (double t : f.tau) {
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 2.0);
  }
}

// The parameter is the back end selection handed to the context, so each test of this suite runs
// once with 0 and once with 1.
class PivotedQr : public ::testing::TestWithParam<int> {
 protected:
  blastest::BackendContext backend_{GetParam()};
  ZV_context *zc() { return backend_.get(); }
  std::mt19937_64 rng_{5};
};

// Sizes on both sides of the block size 32 and the crossover 128, tall and
// wide.
TEST_P(PivotedQr, FactorsAcrossBlockThresholds) {
  const int sizes[][2] = {{1, 1}, {7, 3}, {3, 7}, {40, 33}, {150, 140}, {300, 200}, {140, 300}};
  for (const auto &s : sizes) {
    const Matrix a = densetest::randomMatrix(rng_, s[0], s[1]);
    const Factors f = pivotedQr(zc(), a);
    expectValidFactorisation(a, f, (std::to_string(s[0]) + "x" + std::to_string(s[1])).c_str());
    // Reference LAPACK picks the same pivots; R agrees row by row up to sign.
    Matrix ref = a;
    // A length of -1 makes the first reference call a workspace query: it only stores the wanted
    // length in query, and the second call factors.
    int m = a.rows, n = a.cols, lwork = -1, info = 0;
    std::vector<int> jpvt(n, 0);
    std::vector<double> tau(std::min(m, n) + 1);
    double query;
    dgeqp3_(&m, &n, ref.data(), &m, jpvt.data(), tau.data(), &query, &lwork, &info);
    lwork = int(query);
    std::vector<double> work(lwork);
    dgeqp3_(&m, &n, ref.data(), &m, jpvt.data(), tau.data(), work.data(), &lwork, &info);
    EXPECT_EQ(jpvt, f.jpvt);
    for (int i = 0; i < std::min(m, n); ++i) {
      // The reference may leave a negative diagonal entry, while this code does not. Flipping the
      // whole row by the sign of its diagonal makes the two factors comparable.
      const double sign = ref(i, i) < 0 ? -1.0 : 1.0;
      for (int j = i; j < n; ++j) EXPECT_NEAR(f.r(i, j), sign * ref(i, j), 1e-11);
    }
  }
}

TEST_P(PivotedQr, RankDeficientMatrixAndFixedColumns) {
  // Rank 5: 60 x 40 from a product of thin factors, plus a zero column.
  Matrix a = multiply(densetest::randomMatrix(rng_, 60, 5), densetest::randomMatrix(rng_, 5, 40));
  for (int i = 0; i < 60; ++i) a(i, 7) = 0.0;
  Factors f = pivotedQr(zc(), a);
  expectValidFactorisation(a, f, "rank 5");
  EXPECT_GT(f.r(4, 4), 1e-8);
  // Five independent columns use up the rank, so from the sixth diagonal entry on only rounding
  // remains, measured against the largest entry r(0, 0).
  for (int i = 5; i < 40; ++i) EXPECT_LT(f.r(i, i), 1e-12 * f.r(0, 0));
  EXPECT_EQ(f.jpvt[39], 8);  // the zero column comes last
  // Fixed columns move to the front in their order and are never pivoted.
  std::vector<int> fixed(40, 0);
  // Zero-based columns 3 and 30 are marked, so jpvt must begin with their one-based numbers 4 and
  // 31.
  fixed[3] = fixed[30] = 1;
  f = pivotedQr(zc(), a, fixed);
  expectValidFactorisation(a, f, "fixed columns");
  EXPECT_EQ(f.jpvt[0], 4);
  EXPECT_EQ(f.jpvt[1], 31);
  // A workspace below the blocked optimum still factors (smaller blocks).
  const Matrix big = densetest::randomMatrix(rng_, 200, 160);
  // The length is 480 + 1 + 320 + 1288 = 2089, above the minimum 3n + 1 = 481 but below the
  // optimum 34 * 160 + 32 = 5472.
  f = pivotedQr(zc(), big, {}, 3 * 160 + 1 + 2 * 160 + 161 * 8);
  expectValidFactorisation(big, f, "small workspace");
}

INSTANTIATE_TEST_SUITE_P(Backends, PivotedQr, ::testing::Values(0, 1));

class QrRules : public ::testing::Test {
 protected:
  blastest::BackendContext backend_{0};
  ZV_context *zc() { return backend_.get(); }
  std::mt19937_64 rng_{11};
};

TEST_F(QrRules, OneByOneNegativeAndTies) {
  // With a single negative entry the reflector has only v = 1, so H = 1 - 2 * 1 = -1. That turns
  // -3 into R = 3 and leaves Q = -1.
  Matrix a(1, 1, -3.0);
  Factors f = pivotedQr(zc(), a);
  EXPECT_EQ(f.r(0, 0), 3.0);
  EXPECT_EQ(f.tau[0], 2.0);
  EXPECT_EQ(f.q(0, 0), -1.0);
  // Equal column norms: the lower index is chosen first.
  Matrix b(3, 3);
  // The column norms are 1, 2 and 2, so column 2 wins the tie with column 3, and column 1 comes
  // last.
  b(0, 0) = 1.0, b(1, 1) = 2.0, b(2, 2) = 2.0, b(0, 2) = 0.0;
  f = pivotedQr(zc(), b);
  EXPECT_EQ(f.jpvt, (std::vector<int>{2, 3, 1}));
}

TEST_F(QrRules, WorkspaceQueriesAndArgumentErrors) {
  std::vector<double> a(20, 1.0), tau(5), work(200);
  std::vector<int> jpvt(5, 0);
  auto geqp3 = [&](int m, int n, int lda, int lwork) {
    int info = 99;
    // The marker shows whether the call itself wrote work[0], since earlier calls leave their
    // sizes there.
    work[0] = -7.0;
    lapackDgeqp3(zc(), &m, &n, a.data(), &lda, jpvt.data(), tau.data(), work.data(), &lwork,
                 &info);
    return info;
  };
  EXPECT_EQ(geqp3(4, 5, 4, -1), 0);
  EXPECT_EQ(work[0], 34.0 * 5 + 32);
  // With no rows or no columns the minimum length drops to 1, so a length of 1 passes even for n =
  // 5, where 3n + 1 = 16 would otherwise apply.
  for (int lwork : {1, 5}) {
    EXPECT_EQ(geqp3(0, 5, 1, lwork), 0);
    EXPECT_EQ(work[0], 1.0);
    EXPECT_EQ(geqp3(4, 0, 4, lwork), 0);
    EXPECT_EQ(work[0], 1.0);
  }
  EXPECT_EQ(geqp3(-1, 5, 4, 200), -1);
  EXPECT_EQ(geqp3(4, -1, 4, 200), -2);
  EXPECT_EQ(geqp3(4, 5, 3, 200), -4);
  EXPECT_EQ(geqp3(4, 5, 4, 15), -8);  // below 3n+1
  EXPECT_EQ(geqp3(4, 5, 4, 16), 0);

  auto geqrf = [&](int m, int n, int lda, int lwork) {
    int info = 99;
    lapackDgeqrf(zc(), &m, &n, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
    return info;
  };
  EXPECT_EQ(geqrf(4, 5, 4, -1), 0);
  EXPECT_EQ(work[0], 32.0 * 5);
  EXPECT_EQ(geqrf(-1, 5, 4, 9), -1);
  EXPECT_EQ(geqrf(4, -1, 4, 9), -2);
  EXPECT_EQ(geqrf(4, 5, 3, 9), -4);
  // The unpivoted QR needs at least n values of workspace, and 4 is below n = 5.
  EXPECT_EQ(geqrf(4, 5, 4, 4), -7);

  // Side 1 multiplies from the left, so the reflectors have length nq = m and the workspace scales
  // with n. Side 2 swaps these roles, which is why lda = 3 is enough in the second query and its
  // size is 32 * 4.
  auto ormqr = [&](int side, int trans, int m, int n, int k, int lda, int ldc, int lwork,
                   bool leftTrans = false) {
    int info = 99;
    std::vector<double> c(40);
    (leftTrans ? lapackDormqrLeftTrans : lapackDormqr)(zc(), side, trans, &m, &n, &k, a.data(),
                                                       &lda, tau.data(), c.data(), &ldc,
                                                       work.data(), &lwork, &info);
    return info;
  };
  EXPECT_EQ(ormqr(1, 2, 4, 3, 2, 4, 4, -1), 0);
  EXPECT_EQ(work[0], 32.0 * 3);
  EXPECT_EQ(ormqr(2, 1, 4, 3, 2, 3, 4, -1), 0);
  EXPECT_EQ(work[0], 32.0 * 4);
  EXPECT_EQ(ormqr(0, 1, 4, 3, 2, 4, 4, 99), -1);
  EXPECT_EQ(ormqr(1, 3, 4, 3, 2, 4, 4, 99), -2);
  EXPECT_EQ(ormqr(1, 1, -1, 3, 2, 4, 4, 99), -3);
  EXPECT_EQ(ormqr(1, 1, 4, -1, 2, 4, 4, 99), -4);
  EXPECT_EQ(ormqr(1, 1, 4, 3, 5, 4, 4, 99), -5);  // k > nq
  EXPECT_EQ(ormqr(2, 1, 4, 3, 2, 2, 4, 99), -7);  // lda < nq = n
  EXPECT_EQ(ormqr(1, 1, 4, 3, 2, 4, 3, 99), -10);
  // From the left the minimum workspace is n = 3, so a length of 2 is rejected.
  EXPECT_EQ(ormqr(1, 1, 4, 3, 2, 4, 4, 2), -12);
  EXPECT_EQ(ormqr(9, 9, 4, 3, 2, 4, 4, 99, true), 0);  // selectors not read
  EXPECT_EQ(ormqr(9, 9, -1, 3, 2, 4, 4, 99, true), -3);

  int info = 99;
  std::vector<double> c(40);
  int m = 4, n = 3, k = 2, lda = 4, ldc = 3;
  lapackDorm2r(zc(), 1, 1, &m, &n, &k, a.data(), &lda, tau.data(), c.data(), &ldc, work.data(),
               &info);
  // ldc = 3 is below m = 4. The unblocked routine takes no workspace length, but ldc has the same
  // argument number as in the blocked one.
  EXPECT_EQ(info, -10);

  // The sizes must satisfy m >= n >= k >= 0, lda must be at least m, and the workspace at least n.
  auto orgqr = [&](int m, int n, int k, int lda, int lwork) {
    int info = 99;
    std::vector<double> q(40);
    lapackDorgqr(zc(), &m, &n, &k, q.data(), &lda, tau.data(), work.data(), &lwork, &info);
    return info;
  };
  EXPECT_EQ(orgqr(5, 4, 3, 5, -1), 0);
  EXPECT_EQ(work[0], 32.0 * 4);
  EXPECT_EQ(orgqr(-1, 4, 3, 5, 99), -1);
  EXPECT_EQ(orgqr(3, 4, 3, 5, 99), -2);  // n > m
  EXPECT_EQ(orgqr(5, 4, 5, 5, 99), -3);  // k > n
  EXPECT_EQ(orgqr(5, 4, 3, 4, 99), -5);
  EXPECT_EQ(orgqr(5, 4, 3, 5, 3), -8);
}

// Q from the reflectors of an unpivoted QR, multiplied from both sides and
// both ways, blocked (k > 32) and by single reflectors.
TEST_F(QrRules, ProductsWithQMatchTheExplicitFactor) {
  for (int k : {20, 70}) {
    const int m = 90;
    Matrix a = densetest::randomMatrix(rng_, m, k);
    std::vector<double> tau(k), work(size_t(64) * 100 + 100);
    int lda = m, lwork = int(work.size()), info = 0;
    lapackDgeqrf(zc(), &m, &k, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    Matrix q(m, m);
    // Q is formed in a copy because a must keep its reflectors for the products below. Columns k
    // to m - 1 are filled in by lapackDorgqr.
    for (int j = 0; j < k; ++j) {
      for (int i = 0; i < m; ++i) q(i, j) = a(i, j);
    }
    lapackDorgqr(zc(), &m, &m, &k, q.data(), &lda, tau.data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    Matrix qt(m, m);
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < m; ++i) qt(i, j) = q(j, i);
    }
    const Matrix left = densetest::randomMatrix(rng_, m, 13);
    const Matrix right = densetest::randomMatrix(rng_, 13, m);
    for (int side : {1, 2}) {
      for (int trans : {1, 2}) {
        // trans 1 stands for Q and 2 for its transpose.
        const Matrix &q1 = trans == 1 ? q : qt;
        const Matrix want = side == 1 ? multiply(q1, left) : multiply(right, q1);
        for (bool single : {false, true}) {
          // The routines overwrite c with the product, so each run starts from a fresh copy. Both
          // shapes have 90 on the side where Q is applied, which matches lda.
          Matrix c = side == 1 ? left : right;
          int cm = c.rows, cn = c.cols, ldc = c.rows;
          if (single) {
            lapackDorm2r(zc(), side, trans, &cm, &cn, &k, a.data(), &lda, tau.data(), c.data(),
                         &ldc, work.data(), &info);
          } else {
            lapackDormqr(zc(), side, trans, &cm, &cn, &k, a.data(), &lda, tau.data(), c.data(),
                         &ldc, work.data(), &lwork, &info);
          }
          ASSERT_EQ(info, 0);
          EXPECT_LE(densetest::distance(c, want), 1e-12)
              << "k " << k << " side " << side << " trans " << trans << " single " << single;
        }
      }
    }
  }
}

// The blocked unpivoted QR agrees with reference LAPACK up to the row signs
// of R.
TEST_F(QrRules, UnpivotedQrMatchesReference) {
  Matrix ref = densetest::randomMatrix(rng_, 200, 150);
  Matrix ours = ref;
  int m = 200, n = 150, lda = 200, lwork = 32 * 150, info = 0;
  std::vector<double> tau(150), work{std::vector<double>(size_t(lwork))};
  // tau and work are overwritten by the second call, which does no harm because only the R factors
  // are compared.
  dgeqrf_(&m, &n, ref.data(), &lda, tau.data(), work.data(), &lwork, &info);
  lapackDgeqrf(zc(), &m, &n, ours.data(), &lda, tau.data(), work.data(), &lwork, &info);
  ASSERT_EQ(info, 0);
  for (int i = 0; i < n; ++i) {
    const double sign = ref(i, i) < 0 ? -1.0 : 1.0;
    EXPECT_GE(ours(i, i), 0.0);
    for (int j = i; j < n; ++j) EXPECT_NEAR(ours(i, j), sign * ref(i, j), 1e-11);
  }
}

TEST_F(QrRules, ReflectorGenerator) {
  struct Case {
    std::vector<double> x;
    double alpha, beta, tau;
  } cases[] = {
      {{0.0, 0.0}, 2.0, 2.0, 0.0},   // nothing to annihilate
      {{0.0, 0.0}, -2.0, 2.0, 2.0},  // sign flip only
      {{4.0}, 3.0, 5.0, 0.0},
      {{4.0}, -3.0, 5.0, 0.0},
      {{3e-300, 4e-300}, 0.0, 5e-300, 0.0},  // rescaled
  };
  for (const Case &c : cases) {
    auto x = c.x;
    const auto x0 = c.x;
    int n = int(x.size()) + 1, inc = 1;
    double alpha = c.alpha, tau = -1.0;
    lapackDlarfgp(zc(), &n, &alpha, x.data(), &inc, &tau);
    // The tolerance scales with beta; an absolute one would accept any tiny result for the 5e-300
    // case, whose squares underflow unless the vector is rescaled.
    EXPECT_NEAR(alpha, c.beta, 1e-14 * c.beta);
    // H * (alpha0, x0) = (beta, 0) with H = I - tau * v * v^T, v = (1, x).
    double vdot = c.alpha;
    // This adds up v^T * (alpha0, x0), where the leading 1 of v contributes alpha0. For alpha0 =
    // -3 and x0 = 4, beta = 5 gives v = (1, -0.5) and tau = 1.6. The sum is then -5, so -3 + 8 = 5
    // and 4 - 4 = 0.
    for (size_t i = 0; i < x.size(); ++i) vdot += x[i] * x0[i];
    EXPECT_NEAR(c.alpha - tau * vdot, alpha, 1e-13 * c.beta);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x0[i] - tau * vdot * x[i], 0.0, 1e-13 * c.beta);
  }
  int n = 0, inc = 1;
  double alpha = -1.0, tau = 5.0;
  // Order 0 must return tau = 0 and leave alpha alone even when it is negative; there is no vector
  // to read, hence the null pointer.
  lapackDlarfgp(zc(), &n, &alpha, nullptr, &inc, &tau);
  EXPECT_EQ(tau, 0.0);
  EXPECT_EQ(alpha, -1.0);
}

TEST_F(QrRules, LastNonZeroRowAndColumn) {
  Matrix a(4, 3);
  int m = 4, n = 3, lda = 4;
  EXPECT_EQ(lapackIladlr(&m, &n, a.data(), &lda), 0);
  EXPECT_EQ(lapackIladlc(&m, &n, a.data(), &lda), 0);
  a(2, 0) = 1.0;
  a(1, 1) = 1.0;
  // Results are one-based, with 0 for a zero matrix. The entry a(2, 0) makes row 3 the last
  // nonzero row, and a(1, 1) makes column 2 the last nonzero column.
  EXPECT_EQ(lapackIladlr(&m, &n, a.data(), &lda), 3);
  EXPECT_EQ(lapackIladlc(&m, &n, a.data(), &lda), 2);
  a(3, 2) = 1.0;
  EXPECT_EQ(lapackIladlr(&m, &n, a.data(), &lda), 4);
  EXPECT_EQ(lapackIladlc(&m, &n, a.data(), &lda), 3);
}

}  // namespace
