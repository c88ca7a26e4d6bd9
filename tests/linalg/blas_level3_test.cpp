// Level-3 functions: built-in code against the platform back end and naive
// loops over every selector combination, and the argument checks.
#include "blas_test_support.h"

namespace {

using blastest::BackendContext;
using blastest::BadCall;
using blastest::randomVector;

// Checks the matrix-matrix routines in place on padded column-major arrays. The numeric tests
// compute the expected matrix by triple loops, starting from a copy of the output operand so that
// padding and untouched parts are part of the comparison, and then run the call on both contexts
// from a fresh copy. The triangular test also feeds the expected product back into the solve,
// which ties the two routines together. The argument tests describe a call by an Args value whose
// defaults are valid and change the fields that a check needs.
class Level3 : public ::testing::Test {
 protected:
  BackendContext builtin_{0};
  BackendContext platform_{1};
  // Operands follow from this seed and the order of the loops, so a new combination placed early
  // changes the data of those after it.
  std::mt19937_64 rng_{99};
  ZV_context *zc() { return builtin_.get(); }
  std::vector<ZV_context *> both() { return {builtin_.get(), platform_.get()}; }
};

TEST_F(Level3, GemmMatchesNaiveForAllTransposesAndScalars) {
  const int m = 7, n = 5, k = 6;
  for (int ta : {1, 2}) {
    for (int tb : {1, 2}) {
      for (double alpha : {0.0, 1.0, -1.25}) {
        for (double beta : {0.0, 1.0, 0.5}) {
          // A leading dimension must cover the rows as stored, not those of op(A). With ta = 2, A
          // is stored as k x m = 6 x 7, so lda is 7. Each array has extra padding rows, and ldc =
          // 10 leaves three below the 7 rows of C.
          const int lda = (ta == 1 ? m : k) + 1, ldb = (tb == 1 ? k : n) + 2, ldc = m + 3;
          const auto a = randomVector(rng_, size_t(lda) * (ta == 1 ? k : m));
          const auto b = randomVector(rng_, size_t(ldb) * (tb == 1 ? n : k));
          auto c0 = randomVector(rng_, size_t(ldc) * n);
          if (beta == 0.0) c0[0] = std::nan("");  // beta 0 must not read C
          // The copy is taken after the NaN is planted, so the loop below has to replace it as
          // well, which it does by not touching the old value when beta is 0.
          auto want = c0;
          for (int j = 0; j < n; ++j) {
            for (int i = 0; i < m; ++i) {
              double s = 0.0;
              for (int l = 0; l < k; ++l) {
                // op(A)(i, l) is element (l, i) of the stored array when ta is 2, and the same
                // holds for B with tb.
                s += (ta == 1 ? a[i + size_t(l) * lda] : a[l + size_t(i) * lda]) *
                     (tb == 1 ? b[l + size_t(j) * ldb] : b[j + size_t(l) * ldb]);
              }
              double &cij = want[i + size_t(j) * ldc];
              // Just the m rows in use are set; the padding rows of want keep the values of c0.
              cij = alpha * s + (beta == 0.0 ? 0.0 : beta * cij);
            }
          }
          for (ZV_context *zc : both()) {
            auto c = c0;
            blasDgemm(zc, ta, tb, &m, &n, &k, &alpha, a.data(), &lda, b.data(), &ldb, &beta,
                      c.data(), &ldc);
            blastest::expectNear(c, want, 1e-14, "dgemm");
          }
        }
      }
    }
  }
}

TEST_F(Level3, GemmWithEmptyInnerDimension) {
  const int m = 2, n = 2, k = 0, ld = 2;
  // One scalar can stand in for both A and B because an inner dimension of 0 leaves no element of
  // them to read.
  const double one = 1.0, zero = 0.0, a = 0.0;
  double c[] = {1, 2, 3, 4};
  blasDgemm(zc(), 1, 1, &m, &n, &k, &one, &a, &ld, &a, &ld, &one, c, &ld);
  EXPECT_EQ(c[3], 4.0);  // returns at once
  // With k = 0 the result is beta * C, so beta 0 is real work: C must be cleared and the call may
  // not return early as it does for beta 1.
  blasDgemm(zc(), 1, 1, &m, &n, &k, &one, &a, &ld, &a, &ld, &zero, c, &ld);
  for (double e : c) EXPECT_EQ(e, 0.0);
}

// op(A) of a triangle whose other half (and, for a unit diagonal, the
// diagonal) holds NaN, which the routines must never read.
struct Triangle {
  std::vector<double> a;
  int n;
  // These flags describe how op reads the array; trans does not change what is stored in a.
  bool upper, trans, unit;
  double op(int i, int j) const {
    // The indices are the method's own copies, so swapping them gives the transposed element
    // without changing the triangle.
    if (trans) std::swap(i, j);
    if (i == j) return unit ? 1.0 : a[i + size_t(j) * n];
    return (i < j) == upper ? a[i + size_t(j) * n] : 0.0;
  }
};

// Fills the array so that a forbidden read shows up as NaN in the result, while the diagonal of at
// least 2 and the halved off-diagonal elements keep the solve accurate. The flags stored here must
// match the selectors passed to the routines.
Triangle makeTriangle(std::mt19937_64 &rng, int n, bool upper, bool trans, bool unit) {
  Triangle t{randomVector(rng, size_t(n) * n), n, upper, trans, unit};
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double &e = t.a[i + size_t(j) * n];
      // With a unit diagonal op returns 1 without reading the array, so NaN can be stored there.
      if (i == j) e = unit ? std::nan("") : 2.0 + std::fabs(e);
      else if ((i < j) != upper) e = std::nan("");
      else e *= 0.5;
    }
  }
  return t;
}

TEST_F(Level3, TriangularProductAndSolveAllCombinations) {
  const int m = 6, n = 5, ldb = 8;
  for (int side : {1, 2}) {
    for (bool upper : {true, false}) {
      for (int transa : {1, 2, 3}) {
        for (bool unit : {true, false}) {
          for (double alpha : {0.0, 1.0, -2.5}) {
            // A is square with the order of the side it multiplies: 6 from the left, 5 from the
            // right. The same number serves as its leading dimension.
            const int na = side == 1 ? m : n;
            const Triangle t = makeTriangle(rng_, na, upper, transa != 1, unit);
            const auto b0 = randomVector(rng_, size_t(ldb) * n);
            // want = alpha * op(A) * B (left) or alpha * B * op(A) (right).
            auto want = b0;
            for (int j = 0; j < n; ++j) {
              for (int i = 0; i < m; ++i) {
                double s = 0.0;
                if (side == 1) {
                  // The sums read b0, not want, because want is being overwritten and later
                  // elements still need the old ones.
                  for (int l = 0; l < m; ++l) s += t.op(i, l) * b0[l + size_t(j) * ldb];
                } else {
                  for (int l = 0; l < n; ++l) s += b0[i + size_t(l) * ldb] * t.op(l, j);
                }
                want[i + size_t(j) * ldb] = alpha * s;
              }
            }
            const int uplo = upper ? 1 : 2, diag = unit ? 1 : 2;
            for (ZV_context *zc : both()) {
              auto b = b0;
              blasDtrmm(zc, side, uplo, transa, diag, &m, &n, &alpha, t.a.data(), &na, b.data(),
                        &ldb);
              blastest::expectNear(b, want, 1e-14, "dtrmm");
              if (alpha == 0.0) {
                b = b0;
                // A zero alpha must set B to zero without computing with it, so this NaN in row 1
                // of column 0 has to vanish.
                b[1] = std::nan("");
                blasDtrsm(zc, side, uplo, transa, diag, &m, &n, &alpha, t.a.data(), &na,
                          b.data(), &ldb);
                for (int j = 0; j < n; ++j) EXPECT_EQ(b[size_t(j) * ldb + 1], 0.0);
                // The round trip below would have nothing to recover, since the product is all
                // zeros.
                continue;
              }
              // Solving with the product as right-hand side gives alpha^2 * B back.
              b = want;
              // The right-hand side is already alpha * op(A) * B and the solve scales it by alpha
              // once more. For alpha = -2.5 the expected result is 6.25 * B.
              blasDtrsm(zc, side, uplo, transa, diag, &m, &n, &alpha, t.a.data(), &na, b.data(),
                        &ldb);
              for (int j = 0; j < n; ++j) {
                for (int i = 0; i < m; ++i) {
                  const double e = alpha * alpha * b0[i + size_t(j) * ldb];
                  // The bound is relative for large values and absolute near zero, where a purely
                  // relative one would be too strict.
                  EXPECT_NEAR(b[i + size_t(j) * ldb], e, 1e-13 * (1 + std::fabs(e))) << "dtrsm";
                }
                // Rows 6 and 7 are padding and must come back exactly as they went in.
                for (int i = m; i < ldb; ++i) EXPECT_EQ(b[i + size_t(j) * ldb], want[i + size_t(j) * ldb]);
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(Level3, SymmetricRankKUpdateTouchesOneTriangle) {
  const int n = 6, k = 4;
  for (bool upper : {true, false}) {
    for (int trans : {1, 2, 3}) {
      for (double alpha : {0.0, 1.0, 0.75}) {
        for (double beta : {0.0, 1.0, -2.0}) {
          // This pair leaves C unchanged, so there is no update to compare.
          if (alpha == 0.0 && beta == 1.0) continue;
          const bool t = trans != 1;
          // For the transposed form A is stored as k x n, so its leading dimension follows k: 5
          // instead of 7.
          const int lda = (t ? k : n) + 1, ldc = n + 1;
          const auto a = randomVector(rng_, size_t(lda) * (t ? n : k));
          auto c0 = randomVector(rng_, size_t(ldc) * n);
          auto want = c0;
          for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
              if (upper ? i > j : i < j) continue;  // the other triangle stays as it was
              double s = 0.0;
              for (int l = 0; l < k; ++l) {
                // The transposed form sums over columns of A (A^T * A), the other over rows (A *
                // A^T).
                s += t ? a[l + size_t(i) * lda] * a[l + size_t(j) * lda]
                       : a[i + size_t(l) * lda] * a[j + size_t(l) * lda];
              }
              double &cij = want[i + size_t(j) * ldc];
              cij = alpha * s + (beta == 0.0 ? 0.0 : beta * cij);
            }
          }
          const int uplo = upper ? 1 : 2;
          for (ZV_context *zc : both()) {
            auto c = c0;
            blasDsyrk(zc, uplo, trans, &n, &k, &alpha, a.data(), &lda, &beta, c.data(), &ldc);
            // The whole array is compared, so a write into the other triangle or the padding row
            // also fails here.
            blastest::expectNear(c, want, 1e-14, "dsyrk");
          }
        }
      }
    }
  }
}


// Calls on 2 x 2 operands with one argument changed.
struct Args {
  // s1 to s4 are the leading selectors in call order, so their meaning depends on the wrapper: two
  // transposes for dgemm; side, triangle, transpose and diagonal for dtrmm and dtrsm; triangle and
  // transpose for dsyrk. The defaults are valid for all of them.
  int s1 = 1, s2 = 1, s3 = 1, s4 = 2, m = 2, n = 2, k = 2, lda = 2, ldb = 2, ldc = 2;
};
void gemmWith(ZV_context *zc, double *c, Args g) {
  // The one array serves as both A and B, and beta 0.5 makes an accepted call visibly change c.
  const double a[4] = {1, 2, 3, 4}, alpha = 1.0, beta = 0.5;
  blasDgemm(zc, g.s1, g.s2, &g.m, &g.n, &g.k, &alpha, a, &g.lda, a, &g.ldb, &beta, c, &g.ldc);
}
void trmmWith(ZV_context *zc, double *b, Args g) {
  const double a[4] = {1, 2, 3, 4}, alpha = 1.0;
  blasDtrmm(zc, g.s1, g.s2, g.s3, g.s4, &g.m, &g.n, &alpha, a, &g.lda, b, &g.ldb);
}
void trsmWith(ZV_context *zc, double *b, Args g) {
  const double a[4] = {1, 2, 3, 4}, alpha = 1.0;
  blasDtrsm(zc, g.s1, g.s2, g.s3, g.s4, &g.m, &g.n, &alpha, a, &g.lda, b, &g.ldb);
}
void syrkWith(ZV_context *zc, double *c, Args g) {
  const double a[4] = {1, 2, 3, 4}, alpha = 1.0, beta = 0.5;
  blasDsyrk(zc, g.s1, g.s2, &g.n, &g.k, &alpha, a, &g.lda, &beta, c, &g.ldc);
}
template <void (*F)(ZV_context *, double *, Args)>
void triangularChecks(std::vector<BadCall> &calls, const char *name) {
  // F is a template argument, so the lambdas can call it without capturing anything, and dtrmm and
  // dtrsm share one list because their argument positions are the same.
  calls.push_back({name, 1, [](ZV_context *z, double *c) { Args g; g.s1 = 0; F(z, c, g); }});
  calls.push_back({name, 2, [](ZV_context *z, double *c) { Args g; g.s2 = 3; F(z, c, g); }});
  calls.push_back({name, 3, [](ZV_context *z, double *c) { Args g; g.s3 = 4; F(z, c, g); }});
  calls.push_back({name, 4, [](ZV_context *z, double *c) { Args g; g.s4 = 0; F(z, c, g); }});
  calls.push_back({name, 5, [](ZV_context *z, double *c) { Args g; g.m = -1; F(z, c, g); }});
  calls.push_back({name, 6, [](ZV_context *z, double *c) { Args g; g.n = -1; F(z, c, g); }});
  // Side left: A has m rows; side right: n rows.
  calls.push_back({name, 9, [](ZV_context *z, double *c) { Args g; g.lda = 1; F(z, c, g); }});
  // With side right and m = 1, lda 1 would be enough for m rows but not for n = 2. A check that
  // used the wrong side would let this call through; ldb = 1 is valid here, so lda is the bad
  // argument.
  calls.push_back({name, 9, [](ZV_context *z, double *c) {
                     Args g; g.s1 = 2; g.m = 1; g.ldb = 1; g.lda = 1; F(z, c, g); }});
  calls.push_back({name, 11, [](ZV_context *z, double *c) { Args g; g.ldb = 1; F(z, c, g); }});
}

std::vector<BadCall> badCalls() {
  std::vector<BadCall> calls = {
      {"dgemm", 1, [](ZV_context *z, double *c) { Args g; g.s1 = 3; gemmWith(z, c, g); }},
      {"dgemm", 2, [](ZV_context *z, double *c) { Args g; g.s2 = 0; gemmWith(z, c, g); }},
      {"dgemm", 3, [](ZV_context *z, double *c) { Args g; g.m = -1; gemmWith(z, c, g); }},
      {"dgemm", 4, [](ZV_context *z, double *c) { Args g; g.n = -1; gemmWith(z, c, g); }},
      {"dgemm", 5, [](ZV_context *z, double *c) { Args g; g.k = -1; gemmWith(z, c, g); }},
      {"dgemm", 8, [](ZV_context *z, double *c) { Args g; g.lda = 1; gemmWith(z, c, g); }},
      // Transposed A has k rows.
      {"dgemm", 8, [](ZV_context *z, double *c) {
         // With m = 1, lda 1 satisfies a check against m but not against k = 2. ldc also drops to
         // 1, which is still valid for one row.
         Args g; g.s1 = 2; g.m = 1; g.ldc = 1; g.lda = 1; gemmWith(z, c, g); }},
      {"dgemm", 10, [](ZV_context *z, double *c) { Args g; g.ldb = 1; gemmWith(z, c, g); }},
      {"dgemm", 13, [](ZV_context *z, double *c) { Args g; g.ldc = 1; gemmWith(z, c, g); }},
      {"dsyrk", 1, [](ZV_context *z, double *c) { Args g; g.s1 = 0; syrkWith(z, c, g); }},
      {"dsyrk", 2, [](ZV_context *z, double *c) { Args g; g.s2 = 4; syrkWith(z, c, g); }},
      {"dsyrk", 3, [](ZV_context *z, double *c) { Args g; g.n = -1; syrkWith(z, c, g); }},
      {"dsyrk", 4, [](ZV_context *z, double *c) { Args g; g.k = -1; syrkWith(z, c, g); }},
      {"dsyrk", 7, [](ZV_context *z, double *c) { Args g; g.lda = 1; syrkWith(z, c, g); }},
      {"dsyrk", 10, [](ZV_context *z, double *c) { Args g; g.ldc = 1; syrkWith(z, c, g); }},
  };
  // The shared checks are appended to the list, which is why the table is built by a function and
  // not as a constant array.
  triangularChecks<trmmWith>(calls, "dtrmm");
  triangularChecks<trsmWith>(calls, "dtrsm");
  return calls;
}

TEST_F(Level3, BadArgumentsWarnAndLeaveOutputs) {
  blastest::expectBadCallsWarn(zc(), badCalls());
}

TEST_F(Level3, QuickReturnsComeBeforeChecks) {
  zvtest::OutputCapture out(zc());
  double v[4] = {7, 8, 9, 10};
  const double a[4] = {}, zero = 0.0, one = 1.0;
  const int bad = -5, none = 0, two = 2;
  // m = 0 returns before the negative n, k and leading dimensions are looked at.
  blasDgemm(zc(), 9, 9, &none, &bad, &bad, &one, a, &bad, a, &bad, &one, v, &bad);
  // The sizes are real here; alpha 0 with beta 1 is what makes the call do nothing.
  blasDgemm(zc(), 9, 9, &two, &two, &two, &zero, a, &bad, a, &bad, &one, v, &bad);
  blasDtrmm(zc(), 9, 9, 9, 9, &two, &none, &one, a, &bad, v, &bad);
  blasDtrsm(zc(), 9, 9, 9, 9, &none, &two, &one, a, &bad, v, &bad);
  blasDsyrk(zc(), 9, 9, &none, &bad, &one, a, &bad, &zero, v, &bad);
  // k = 0 with beta 1 changes nothing. With beta 0 a clearing step would be needed, so the early
  // return depends on both values.
  blasDsyrk(zc(), 9, 9, &two, &none, &one, a, &bad, &one, v, &bad);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{7, 8, 9, 10}));
}

}  // namespace
