// The platform symmetric eigensolver of the Debian build: eigenpairs of
// known matrices, the work-length query and refused 64-bit arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/mkl/mkl_lapack.h"

namespace {

using mkl::MKL_INT;

// Ascending eigenvalues, and A v_j = lambda_j v_j with orthonormal v_j.
void expectEigenpairs(const std::vector<double> &a, MKL_INT n, const std::vector<double> &expected) {
  std::vector<double> v = a, w(static_cast<size_t>(n)), work(static_cast<size_t>(3 * n));
  const MKL_INT lwork = 3 * n;
  MKL_INT info = -99;
  mkl::dsyev("V", "U", &n, v.data(), &n, w.data(), work.data(), &lwork, &info);
  ASSERT_EQ(info, 0);
  for (MKL_INT j = 0; j < n; ++j) {
    EXPECT_NEAR(w[j], expected[j], 1e-12) << j;
    for (MKL_INT i = 0; i < n; ++i) {
      double av = 0.0;  // row i of A v_j, A from its upper triangle
      for (MKL_INT k = 0; k < n; ++k) av += a[std::min(i, k) + std::max(i, k) * n] * v[k + j * n];
      EXPECT_NEAR(av, w[j] * v[i + j * n], 1e-12) << i << " " << j;
    }
    for (MKL_INT l = 0; l < n; ++l) {
      double dot = 0.0;
      for (MKL_INT k = 0; k < n; ++k) dot += v[k + j * n] * v[k + l * n];
      EXPECT_NEAR(dot, j == l ? 1.0 : 0.0, 1e-12);
    }
  }
}

TEST(MklLapack, EigenpairsOfSymmetricMatrices) {
  // Column-major, upper triangle only (the lower entries are not read).
  expectEigenpairs({2, 99, 1, 2}, 2, {1, 3});
  expectEigenpairs({0, 99, 99, 1, 0, 99, 0, 1, 0}, 3, {-std::sqrt(2.0), 0, std::sqrt(2.0)});
  expectEigenpairs({-4}, 1, {-4});
}

TEST(MklLapack, WorkQueryAndRefusedArguments) {
  const MKL_INT n = 3, query = -1;
  std::vector<double> a(9, 1.0), w(3), work(1);
  MKL_INT info = -99;
  mkl::dsyev("V", "U", &n, a.data(), &n, w.data(), work.data(), &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_GE(work[0], 3 * n - 1);

  const MKL_INT huge = MKL_INT{1} << 33, ok = 3, lwork = 9;
  struct Case {
    const MKL_INT *n, *lda, *lwork;
    MKL_INT info;
  };
  const Case cases[] = {{&huge, &ok, &lwork, -3}, {&ok, &huge, &lwork, -5}, {&ok, &ok, &huge, -8}};
  for (const Case &c : cases) {
    std::vector<double> before(9, 1.0), copy = before;
    w.assign(3, 7.0);
    mkl::dsyev("V", "U", c.n, copy.data(), c.lda, w.data(), work.data(), c.lwork, &info);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(copy, before) << "nothing written";
    EXPECT_EQ(w, std::vector<double>(3, 7.0));
  }
}

}  // namespace
