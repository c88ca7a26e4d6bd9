// Level-3 functions: built-in code against the platform back end and naive
// loops over every selector combination, and the argument checks.
#include "blas_test_support.h"

namespace {

using blastest::BackendContext;
using blastest::randomVector;

class Level3 : public ::testing::Test {
 protected:
  BackendContext builtin_{0};
  BackendContext platform_{1};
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
          const int lda = (ta == 1 ? m : k) + 1, ldb = (tb == 1 ? k : n) + 2, ldc = m + 3;
          const auto a = randomVector(rng_, size_t(lda) * (ta == 1 ? k : m));
          const auto b = randomVector(rng_, size_t(ldb) * (tb == 1 ? n : k));
          auto c0 = randomVector(rng_, size_t(ldc) * n);
          if (beta == 0.0) c0[0] = std::nan("");  // beta 0 must not read C
          auto want = c0;
          for (int j = 0; j < n; ++j) {
            for (int i = 0; i < m; ++i) {
              double s = 0.0;
              for (int l = 0; l < k; ++l) {
                s += (ta == 1 ? a[i + size_t(l) * lda] : a[l + size_t(i) * lda]) *
                     (tb == 1 ? b[l + size_t(j) * ldb] : b[j + size_t(l) * ldb]);
              }
              double &cij = want[i + size_t(j) * ldc];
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
  const double one = 1.0, zero = 0.0, a = 0.0;
  double c[] = {1, 2, 3, 4};
  blasDgemm(zc(), 1, 1, &m, &n, &k, &one, &a, &ld, &a, &ld, &one, c, &ld);
  EXPECT_EQ(c[3], 4.0);  // returns at once
  blasDgemm(zc(), 1, 1, &m, &n, &k, &one, &a, &ld, &a, &ld, &zero, c, &ld);
  for (double e : c) EXPECT_EQ(e, 0.0);
}

}  // namespace
