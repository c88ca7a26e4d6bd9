// The rounding procedures on one variable (with at most one row over it),
// the parity order, the rule table and a failed evaluation.
#include "minlp/heuristics/rounding_procedures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/heuristics/rounding_rule.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using zorvan::RoundingRule;

constexpr double kNoRow = std::numeric_limits<double>::quiet_NaN();
constexpr double kNone = -DBL_MAX;  // an absent bound of the row

struct Case {
  const char *what;
  RoundingRule rule;
  double lower, upper;
  int type;
  double x;
  double expected;
  double row_lower = kNoRow;  // a row 1 * x0 with these bounds, when not NaN
  double row_upper = kNoRow;
  double root = kNoRow;  // the root point of LRDG and LFCR
};

// One variable of that type and bounds, and the row when asked.
void build(ZV_context *zc, const Case &c) {
  zvtest::variables(zc, {c.lower}, {c.upper}, {});
  ASSERT_EQ(ZV_set_var_type(zc, 0, c.type), 0);
  if (!std::isnan(c.row_lower)) {
    ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
    if (c.row_lower != kNone) {
      ASSERT_EQ(ZV_set_con_lobnd(zc, 0, c.row_lower), 0);
    }
    if (c.row_upper != kNone) {
      ASSERT_EQ(ZV_set_con_upbnd(zc, 0, c.row_upper), 0);
    }
    zvtest::linearRow(zc, 0, {0}, {1.0});
  }
  zvtest::finalizeAsSolve(zc);
}

constexpr int I = ZVL_VARTYPE_INTEGER;
constexpr int C = ZVL_VARTYPE_CONTINUOUS;

const Case kCases[] = {
    {"nearest, half to even", RoundingRule::FRDG, 0, 10, I, 2.5, 2},
    {"nearest, half to even", RoundingRule::FRDG, 0, 10, I, 3.5, 4},
    {"within tol of 3", RoundingRule::FRDG, 0, 10, I, 2.999999995, 3},
    {"near-integer step", RoundingRule::FCRD, 0, 10, I, 2.15, 2},
    {"no vote: nearest", RoundingRule::FCRD, 0, 10, I, 2.5, 2},
    {"row at its lower bound votes up", RoundingRule::FCRD, 0, 10, I, 2.5, 3, 2.5, kNone},
    {"row at its upper bound votes down", RoundingRule::FCRD, 0, 10, I, 3.5, 3, kNone, 3.5},
    {"row far from its bound", RoundingRule::FCRD, 0, 10, I, 2.5, 2, 1.0, kNone},
    {"satisfied equality: no net vote", RoundingRule::CRDG, 0, 10, I, 2.5, 2, 2.5, 2.5},
    {"continuous keeps x", RoundingRule::FCRD, 0, 10, C, 2.5, 2.5},
    {"below [0, 1]", RoundingRule::FRDG, 0, 1, I, -1e-6, 0},
    {"below [0, 1]", RoundingRule::FCRD, 0, 1, I, -1e-6, 0},
    {"below [0, 1]", RoundingRule::RRDG, 0, 1, I, -1e-6, 0},
    {"above [0, 1]", RoundingRule::FRRD, 0, 1, I, 1 + 1e-6, 1},
    {"above [0, 1]", RoundingRule::CRDG, 0, 1, I, 1 + 1e-6, 1},
    {"plain floor", RoundingRule::DRDG, 0, 10, I, 2.999999995, 2},
    {"plain ceiling", RoundingRule::URDG, 0, 10, I, 3.000000005, 4},
    {"toward zero", RoundingRule::TRV0, -4, -1, I, 0.3, -1},
    {"toward zero", RoundingRule::TRV0, 2, 7, I, 0.3, 2},
    {"toward zero", RoundingRule::TRV0, -4, 6, I, 3.3, 0},
    {"toward one", RoundingRule::TRV1, -4, 6, I, 3.3, 1},
    {"toward one", RoundingRule::TRV1, 3, 7, I, 3.3, 3},
    {"lower bound of a continuous variable", RoundingRule::TRVL, -2, 5, C, 1.3, -2},
    {"upper bound", RoundingRule::TRVU, -2, 5, I, 1.3, 5},
    {"away from the root, below it", RoundingRule::LRDG, 0, 10, I, 2.6, 2, kNoRow, kNoRow, 3.0},
    {"away from the root, above it", RoundingRule::LRDG, 0, 10, I, 2.4, 3, kNoRow, kNoRow, 2.0},
    {"close to the root: nearest", RoundingRule::LFCR, 0, 10, I, 2.45, 2, kNoRow, kNoRow, 2.6},
    // Far beyond a bound: the bound itself, not one unit back.
    {"far above [0, 3]", RoundingRule::FRDG, 0, 3, I, 7, 3},
    {"far above [0, 3]", RoundingRule::DRDG, 0, 3, I, 7, 3},
    {"far below [0, 3]", RoundingRule::URDG, 0, 3, I, -5, 0},
    // A fractional bound: the first integer inside it, not the outward one.
    {"below [0.5, 3.5]", RoundingRule::FRDG, 0.5, 3.5, I, 0.3, 1},
    {"inside [0.5, 3.5], near its bound", RoundingRule::FCRD, 0.5, 3.5, I, 0.55, 1},
    {"above [0.5, 3.5]", RoundingRule::FCRD, 0.5, 3.5, I, 3.9, 3},
    {"lower bound 0.5", RoundingRule::TRVL, 0.5, 3.5, I, 2.0, 1},
    {"upper bound 3.5", RoundingRule::TRVU, 0.5, 3.5, I, 2.0, 3},
    {"toward zero in [0.5, 3.5]", RoundingRule::TRV0, 0.5, 3.5, I, 2.0, 1},
    {"plain floor below the first integer inside", RoundingRule::DRDG, 0.5, 3.5, I, 0.9, 1},
};

TEST(RoundingProcedures, OneVariableTable) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(zorvan::rounding_rule_code(c.rule)) + ": " + c.what + " at " + std::to_string(c.x));
    zvtest::ContextFixture zc;
    build(zc.get(), c);
    const double root = c.root;
    const std::vector<double> v = zorvan::round_by_rule(zc.get(), c.rule, &c.x, std::isnan(root) ? nullptr : &root);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], c.expected);
  }
}

// Up with the threshold 0, to the nearest integer with 0.5; the mirror down.
TEST(RoundingProcedures, ThresholdRoundingBetweenOneWayAndNearest) {
  zvtest::ContextFixture zc;
  build(zc.get(), {"", RoundingRule::FRDG, 0, 10, I, 0, 0});
  const double low = 2.3, high = 2.7;
  EXPECT_EQ(zorvan::round_point_up_beyond_threshold(zc.get(), &low, 0.0)[0], 3);
  EXPECT_EQ(zorvan::round_point_up_beyond_threshold(zc.get(), &low, 0.5)[0], 2);
  EXPECT_EQ(zorvan::round_point_up_beyond_threshold(zc.get(), &low, 0.25)[0], 3);
  EXPECT_EQ(zorvan::round_point_down_beyond_threshold(zc.get(), &high, 0.0)[0], 2);
  EXPECT_EQ(zorvan::round_point_down_beyond_threshold(zc.get(), &high, 0.5)[0], 3);
  EXPECT_EQ(zorvan::round_point_down_beyond_threshold(zc.get(), &low, 0.0)[0], 2);
}

// Pending 3 and 5 (sum 8, even): 3 goes up, the sum becomes 11, 5 goes down;
// with 4 and 5 pending (sum 9, odd) 4 goes down, then 5 (sum 13) down too.
TEST(RoundingProcedures, ParityFollowsThePendingIndices) {
  zvtest::ContextFixture zc;
  zvtest::variables(zc.get(), std::vector<double>(6, 0.0), std::vector<double>(6, 10.0), {});
  for (int j = 0; j < 6; ++j) ASSERT_EQ(ZV_set_var_type(zc.get(), j, I), 0);
  zvtest::finalizeAsSolve(zc.get());
  const std::vector<double> x{1, 2, 3, 2.5, 4, 2.5};
  EXPECT_EQ(zorvan::round_point_by_parity(zc.get(), x.data()), (std::vector<double>{1, 2, 3, 3, 4, 2}));
  const std::vector<double> y{1, 2, 3, 3, 4.5, 2.5};
  EXPECT_EQ(zorvan::round_point_by_parity(zc.get(), y.data()), (std::vector<double>{1, 2, 3, 3, 4, 2}));
  // The near-integer step takes 2.9 first; 5 alone (odd) goes down.
  const std::vector<double> z{1, 2, 3, 2.9, 4, 2.5};
  EXPECT_EQ(zorvan::round_point_near_then_parity(zc.get(), z.data()), (std::vector<double>{1, 2, 3, 3, 4, 2}));
}

int failing_row(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *, void *) { return -1; }

// The rules without a point, the root rules without a root point and a
// constraint-directed rule whose evaluation fails give no candidate.
TEST(RoundingProcedures, NoCandidateWithoutPointOrEvaluation) {
  zvtest::ContextFixture zc;
  build(zc.get(), {"", RoundingRule::FRDG, 0, 10, I, 0, 0});
  const double x = 2.5;
  for (RoundingRule rule : {RoundingRule::PRDG, RoundingRule::GRDG, RoundingRule::LRDG, RoundingRule::LFCR})
    EXPECT_TRUE(zorvan::round_by_rule(zc.get(), rule, &x, nullptr).empty()) << zorvan::rounding_rule_code(rule);
  EXPECT_THROW(zorvan::rounding_rule_code(static_cast<RoundingRule>(15)), std::out_of_range);

  zvtest::ContextFixture failing;
  zvtest::variables(failing.get(), {0}, {10}, {});
  ASSERT_EQ(ZV_set_var_type(failing.get(), 0, I), 0);
  int row = -1;
  ASSERT_EQ(ZV_add_con(failing.get(), &row), 0);
  ASSERT_EQ(ZV_set_con_upbnd(failing.get(), row, 1.0), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(failing.get(), 0, 1, &row, failing_row, &cb), 0);
  zvtest::finalizeAsSolve(failing.get());
  zvtest::OutputCapture out(failing.get());
  EXPECT_TRUE(zorvan::round_point_near_then_constraints(failing.get(), &x).empty());
  EXPECT_EQ(zorvan::round_point(failing.get(), &x), std::vector<double>{2});
}

}  // namespace
