#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "context/fatal_error.h"
#include "ldlt/ma27_controls.h"
#include "ma27_test_util.h"
#include "support/test_support.h"

using ldlt_test::CooMatrix;
using ma27_test::Ma27Run;

namespace {

struct Family {
  std::string name;
  std::function<CooMatrix()> make;
  int64_t knownNegatives;  // -1: ask the dense oracle
};

class Ma27Inertia : public testing::TestWithParam<Family> {};

TEST_P(Ma27Inertia, CountsNegativeEigenvaluesAndSolvesAccurately) {
  zvtest::ContextFixture zc;
  const CooMatrix a = GetParam().make();
  Ma27Run run(zc.get());
  std::vector<double> b;
  const std::vector<double> x = ma27_test::solveWithRandomRhs(run, a, &b);
  ASSERT_EQ(run.info[0], 0);
  int64_t expected = GetParam().knownNegatives;
  if (expected < 0) {
    const ldlt_test::Inertia oracle = ldlt_test::denseInertia(a);
    ASSERT_EQ(oracle.zero, 0);
    expected = oracle.negative;
  }
  EXPECT_EQ(run.info[14], expected);
  EXPECT_LE(ldlt_test::scaledResidual(a, x, b), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    Families, Ma27Inertia,
    testing::Values(
        Family{"Diagonal", [] { return ldlt_test::diagonalMatrix(40, 1); }, -1},
        Family{"Tridiagonal", [] { return ldlt_test::tridiagonalMatrix(200, 2); }, -1},
        Family{"ArrowHubFirst", [] { return ldlt_test::arrowMatrix(60, 1, 3); }, -1},
        Family{"ArrowHubLast", [] { return ldlt_test::arrowMatrix(60, 60, 4); }, -1},
        Family{"RandomSmall", [] { return ldlt_test::randomSparseMatrix(80, 4, 5); }, -1},
        Family{"RandomDense", [] { return ldlt_test::randomSparseMatrix(150, 40, 6); }, -1},
        Family{"RandomLarge", [] { return ldlt_test::randomSparseMatrix(1200, 5, 7); }, -1},
        Family{"KktRegularised", [] { return ldlt_test::kktMatrix(300, 120, 4, 1e-8, 8); }, 120},
        Family{"KktUnregularised", [] { return ldlt_test::kktMatrix(200, 200, 3, 0.0, 9); }, 200},
        Family{"KktLarge", [] { return ldlt_test::kktMatrix(2500, 1000, 5, 1e-6, 10); }, 1000}),
    [](const testing::TestParamInfo<Family> &p) { return p.param.name; });

}  // namespace
