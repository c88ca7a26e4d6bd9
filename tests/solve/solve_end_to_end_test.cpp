// A continuous solve through ZV_solve with the test-only projected-gradient
// algorithm installed, and the results read back through the getters.
#include <gtest/gtest.h>

#include <vector>

#include "solve_fixture.h"

namespace solvetest {
namespace {

TEST_F(BoxSolve, InstalledAlgorithmSolvesTheBoxModel) {
  const InstalledAlgorithm installed;
  std::vector<double> x0 = {0.5, 0.5, 0.5, 0.5};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  int status = -1;
  double obj = -1;
  std::vector<double> x(4), lambda(4);
  EXPECT_EQ(ZV_get_solution(ctx(), &status, &obj, x.data(), lambda.data()), 0);
  EXPECT_EQ(status, 0);
  const std::vector<double> expect = boxOptimum(host);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], expect[j], 1e-8) << j;
  EXPECT_NEAR(obj, 0.25 + 2.25, 1e-8);
  std::cout << out();
}

}  // namespace
}  // namespace solvetest
