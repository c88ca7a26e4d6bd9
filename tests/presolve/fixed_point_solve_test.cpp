// The interior point on models whose variables are all fixed, presolve off:
// the fixed rows and the equalities outnumber the variables, and the run
// ends at the fixed point when it is feasible, with zero row multipliers and
// the gradient in the fixed variables' bound multipliers.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "presolve/qp_models.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

// x0 = -3, x1 = 2; f = -x0 - 3 x1 + 2 x0^2 + 0.5 x1^2 = 17, gradient (-13, -1);
// two inequalities active, one inactive, and an equality x0 - x1 = -5.
QpModel allFixedModel(int goal, double equalitySide) {
  QpModel m;
  m.goal = goal;
  m.c = {-1, -3};
  m.xLo = {-3, 2};
  m.xUp = {-3, 2};
  m.terms = {{0, 0, 1}, {0, 1, 2}, {1, 1, 1}, {1, 0, -1}, {2, 1, 1}, {2, 0, 1}, {3, 0, 3}, {3, 1, -3}};
  m.cLo = {-kInf, 5, -kInf, equalitySide};
  m.cUp = {2.5, kInf, -1, equalitySide};
  m.products = {{-1, 0, 0, 2}, {-1, 1, 1, 0.5}};
  return m;
}

TEST(AllFixedInteriorSolve, EndsOptimalAtTheFeasibleFixedPoint) {
  for (int algorithm : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
    for (int goal : {0, 1}) {
      SCOPED_TRACE("algorithm " + std::to_string(algorithm) + ", goal " + std::to_string(goal));
      const QpModel model = allFixedModel(goal, -15);
      const QpSolution s = solveQpModel(model, {{"nlp_algorithm", algorithm}, {"presolve", 0}});
      ASSERT_EQ(s.rc, 0);
      EXPECT_NEAR(s.f, 17.0, kTol);
      EXPECT_EQ(s.x, (std::vector<double>{-3, 2}));
      const std::vector<double> expected{0, 0, 0, 0, 13, 1};
      for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(s.lambda[k], expected[k], kTol) << "lambda" << k;
      for (const std::string &v : firstOrderViolations(model, s.x, s.lambda, kTol, kTol)) ADD_FAILURE() << v;
    }
  }
}

TEST(AllFixedInteriorSolve, InfeasibleFixedPointIsNoSuccess) {
  const QpSolution s =
      solveQpModel(allFixedModel(0, -14), {{"nlp_algorithm", ZV_ALG_BAR_DIRECT}, {"presolve", 0}});
  EXPECT_LT(s.rc, 0);
}

}  // namespace
}  // namespace presolvetest
