// Guided branching and its divers on hand-made solved points: the three-way
// branch and its omissions, the ranking of nearly-integral candidates, the
// fixing child of a large dive, the end of a deep dive, the divers' values
// and scores, the lock weights and column lengths, and the logic errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "context/context.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/branching/diver.h"
#include "minlp/branching/diving_branching.h"
#include "minlp/branching/guided_branching.h"
#include "minlp/branching/solved_point.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_nlpbb.h"
#include "support/test_support.h"

namespace {

using minlptest::expect_error;
using zorvan::BranchingDecisionVariable;

constexpr int kInt = ZVL_VARTYPE_INTEGER;
constexpr int kBin = ZVL_VARTYPE_BINARY;
constexpr int kCont = ZVL_VARTYPE_CONTINUOUS;

using branchingtest::build;
using branchingtest::Variable;

struct Decision {
  std::int64_t variable;
  double lo, up, priority;
  bool operator==(const Decision &o) const {
    return variable == o.variable && lo == o.lo && up == o.up && priority == o.priority;
  }
};

std::ostream &operator<<(std::ostream &out, const Decision &d) {
  return out << "(" << d.variable << ", [" << d.lo << ", " << d.up << "], " << d.priority << ")";
}

Decision decision_of(const BranchingDecisionVariable &v) {
  return {v.variable_, v.lower_bound_, v.upper_bound_, v.priority_};
}

std::vector<Decision> single_decisions(const zorvan::BranchingDecisions &list) {
  std::vector<Decision> out;
  for (const auto &d : list) out.push_back(decision_of(dynamic_cast<const BranchingDecisionVariable &>(*d)));
  return out;
}

// The fixings of the one decision that fixes many variables.
std::vector<Decision> fixings(const zorvan::BranchingDecisions &list) {
  EXPECT_EQ(list.size(), 1u);
  std::vector<Decision> out;
  if (list.empty()) return out;
  for (const auto &v : dynamic_cast<const zorvan::BranchingDecisionVariables &>(*list[0]).decisions_)
    out.push_back(decision_of(v));
  return out;
}

class GuidedBranching : public testing::Test {
 protected:
  zorvan::BranchingDecisions branch(const std::vector<Variable> &vars) {
    build(sub.get(), vars);
    return zorvan::guided_branching(node, sub.get(), zorvan::GuidedDiver(sub.get(), sub->app_x));
  }
  zvtest::ContextFixture sub;
  zorvan::NodeNLPBB node;  // a root without a stored sub-problem
};

TEST_F(GuidedBranching, FewUnfixedVariablesBranchThreeWaysDownUpFixed) {
  struct Case {
    const char *name;
    Variable var;
    std::vector<Decision> expected;
  } cases[] = {
      // less_frac drives 2.3 to 2: down [0, 1], up [3, 5], fixed [2, 2].
      {"inside", {kInt, 0, 5, 2.3}, {{1, 0, 1, 1.0}, {1, 3, 5, 2.0}, {1, 2, 2, 0.0}}},
      // 0.7 goes to 1, its upper bound: no up child.
      {"value at the upper bound", {kInt, 0, 1, 0.7}, {{1, 0, 0, 2.0}, {1, 1, 1, 0.0}}},
      // 0.2 goes to 0, its lower bound: no down child.
      {"value at the lower bound", {kInt, 0, 3, 0.2}, {{1, 1, 3, 2.0}, {1, 0, 0, 0.0}}},
      // A floor below the lower bound gives the lower bound as value.
      {"floor below the bound", {kInt, 3, 6, 2.6}, {{1, 4, 6, 1.0}, {1, 3, 3, 0.0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fresh;
    build(fresh.get(), {{kCont, 0, 10, 4.5}, c.var, {kBin, 1, 1, 1.0}});
    const auto list = zorvan::guided_branching(node, fresh.get(), zorvan::GuidedDiver(fresh.get(), fresh->app_x));
    EXPECT_EQ(single_decisions(list), c.expected);
  }
}

TEST_F(GuidedBranching, ANearlyIntegralValueIsDrivenAwayAndRanksAfterTheFractionalOnes) {
  // x0 just above 2 goes to 3, x1 just below 4 to 3; the fractional x2,
  // though the farther from an integer, comes first.
  auto list = branch({{kInt, 0, 9, 2.004}, {kInt, 0, 9, 3.996}, {kInt, 0, 9, 6.4}});
  EXPECT_EQ(single_decisions(list).back(), (Decision{2, 6, 6, 0.0}));
  zvtest::ContextFixture only_near;
  build(only_near.get(), {{kInt, 0, 9, 2.004}, {kInt, 0, 9, 4.992}});
  list = zorvan::guided_branching(node, only_near.get(), zorvan::GuidedDiver(only_near.get(), only_near->app_x));
  // 4.992 goes to 4 (score 0.992, before 2.004's 0.996).
  EXPECT_EQ(single_decisions(list), (std::vector<Decision>{{1, 0, 3, 2.0}, {1, 5, 9, 1.0}, {1, 4, 4, 0.0}}));
}

// n integer variables, fractional ones at 0.5 and the rest at 0.995.
std::vector<Variable> many(int n, int fractional) {
  std::vector<Variable> vars;
  for (int j = 0; j < n; ++j) vars.push_back({kInt, 0, 1, j < fractional ? 0.5 : 0.995});
  return vars;
}

TEST_F(GuidedBranching, ALargeDiveFixesHalfTheRootsFreeVariablesAtOnce) {
  // 1000 unfixed at the root: R = 500, so 500 are fixed (all fractional).
  auto list = branch(many(1000, 800));
  std::vector<Decision> fixed = fixings(list);
  ASSERT_EQ(fixed.size(), 500u);
  for (const Decision &d : fixed) EXPECT_LT(d.variable, 800);
  EXPECT_EQ(fixed.front(), (Decision{0, 1, 1, 0.0}));  // 0.5: ceil on a tie
  // Fewer fractional ones than that: only those.
  zvtest::ContextFixture few;
  build(few.get(), many(1000, 300));
  list = zorvan::guided_branching(node, few.get(), zorvan::GuidedDiver(few.get(), few->app_x));
  EXPECT_EQ(fixings(list).size(), 300u);
}

TEST_F(GuidedBranching, DeepInADiveTheNodeGetsNoDecision) {
  // 64 unfixed: R halves to 0 in 7 steps, then counts down; the 40th step
  // takes it below -32.
  build(sub.get(), many(64, 64));
  node.depth = 38;
  zorvan::GuidedDiver diver(sub.get(), sub->app_x);
  EXPECT_EQ(fixings(zorvan::guided_branching(node, sub.get(), diver)).size(), 64u);
  node.depth = 39;
  EXPECT_TRUE(zorvan::guided_branching(node, sub.get(), diver).empty());
}

TEST_F(GuidedBranching, TheRootsStoredSubproblemSetsTheCount) {
  build(sub.get(), many(100, 100));
  zvtest::ContextFixture stored;
  build(stored.get(), many(200, 200));
  node.stored_context = stored.get();
  // R = 100, k = 100 - 100 = 0: the decision fixes nothing.
  EXPECT_TRUE(fixings(zorvan::guided_branching(node, sub.get(), zorvan::GuidedDiver(sub.get(), sub->app_x))).empty());
  node.stored_context = nullptr;
}

class BadDiver : public zorvan::AbstractDiver {
 public:
  BadDiver(ZV_context *zc, double value) : AbstractDiver(zc), value_(value) {}
  double branching_value(std::int64_t) const override { return value_; }
  double score(std::int64_t, double) const override { return 0.0; }

 private:
  double value_;
};

TEST_F(GuidedBranching, BadValuesAndNoCandidateAreLogicErrors) {
  build(sub.get(), {{kCont, 0, 1, 0.5}, {kInt, 1, 4, 2.5}, {kInt, 0, 3, 3.0}});
  expect_error<std::logic_error>([&] { zorvan::guided_branching(node, sub.get(), BadDiver(sub.get(), 0.5)); },
                                 "Branching value '0.500000' for variable '1' is strictly lesser than its lower "
                                 "bound '1.000000'.");
  expect_error<std::logic_error>([&] { zorvan::guided_branching(node, sub.get(), BadDiver(sub.get(), 7.0)); },
                                 "Branching value '7.000000' for variable '1' is strictly greater than its upper "
                                 "bound '4.000000'.");
  sub->app_x[1] = 2.0;
  expect_error<std::logic_error>([&] { zorvan::guided_branching(node, sub.get(), BadDiver(sub.get(), 2.0)); },
                                 "No variable found to branch on in guided branching.");
}

TEST_F(GuidedBranching, DiversChooseValuesAndScores) {
  build(sub.get(), {{kInt, 0, 9, 2.5}, {kInt, 0, 9, 2.25}, {kInt, 0, 9, 3.5}});
  const double guide[] = {2.5, 1.0, 3.5};
  const zorvan::GuidedDiver guided(sub.get(), guide);
  EXPECT_EQ(guided.branching_value(0), 3.0);  // equal distance: ceil
  EXPECT_EQ(guided.branching_value(1), 2.0);
  EXPECT_EQ(guided.score(1, 2.0), 1.0);
  const zorvan::LineSearchDiver line(sub.get(), guide);
  EXPECT_EQ(line.branching_value(1), 3.0);  // moved up from 1: on up
  EXPECT_EQ(line.branching_value(0), 2.0);  // unmoved 2.5: to even
  EXPECT_EQ(line.branching_value(2), 4.0);  // unmoved 3.5: to even
  EXPECT_EQ(line.score(0, 2.0), std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(line.score(1, 3.0), 0.75 / 1.25);
  // The unmoved candidates rank after the moved one.
  const auto list = zorvan::guided_branching(node, sub.get(), line);
  EXPECT_EQ(single_decisions(list).back().variable, 1);
}

TEST_F(GuidedBranching, GuidePointRulesFollowTheFirstGuidePoint) {
  build(sub.get(), {{kInt, 0, 9, 2.4}, {kInt, 0, 9, 5.5}});
  sub->options.mip_branchrule = ZV_MIP_BRANCH_GUIDED;
  // Without a guide point: less_frac, the nearer integer of the least
  // fractional variable.
  EXPECT_EQ(single_decisions(zorvan::diving_branching(node, sub.get())).back(), (Decision{0, 2, 2, 0.0}));
  const double guide[] = {3.5, 5.0};
  zorvan::set_guide_point(sub.get(), guide);
  ASSERT_EQ(sub->nGuidePoints, 1);
  // x1 goes to its guide value 5 (score 0), x0 to 3 (0.5 from 3.5).
  EXPECT_EQ(single_decisions(zorvan::diving_branching(node, sub.get())).back(), (Decision{1, 5, 5, 0.0}));
}

TEST(JacobianDivers, LockWeightsAndColumnLengthsComeFromTheRows) {
  zvtest::ContextFixture zc;
  build(zc.get(), {{kInt, 0, 9, 0.5}, {kInt, 0, 9, 0.5}, {kInt, 0, 9, 0.5}});
  struct Row {
    double lo, up;
    std::vector<int> vars;
    std::vector<double> coefs;
  };
  const Row rows[] = {{1, 1e30, {0, 1}, {1, 2}}, {-1e30, 4, {0}, {-3}}, {0, 5, {1, 2}, {4, -3}}};
  for (const Row &row : rows) {
    int r = -1;
    ASSERT_EQ(ZV_add_con(zc.get(), &r), 0);
    if (row.lo > -1e20) {
      ASSERT_EQ(ZV_set_con_lobnd(zc.get(), r, row.lo), 0);
    }
    if (row.up < 1e20) {
      ASSERT_EQ(ZV_set_con_upbnd(zc.get(), r, row.up), 0);
    }
    for (size_t k = 0; k < row.vars.size(); ++k)
      ASSERT_EQ(ZV_add_con_linear_term(zc.get(), r, row.vars[k], row.coefs[k]), 0);
  }
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 1, -2.0), 0);
  ASSERT_EQ(ZV_update(zc.get()), 0);
  const zorvan::CoefficientDiver diver(zc.get());
  const double root5 = std::sqrt(5.0);
  const std::vector<double> down = {1 / root5 + 1, 2 / root5 + 0.8, 0.6};
  const std::vector<double> up = {0.0, 0.8, 0.6};
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(diver.down_locks_[j], down[j], 1e-12) << j;
    EXPECT_NEAR(diver.up_locks_[j], up[j], 1e-12) << j;
  }
  EXPECT_EQ(diver.branching_value(0), 1.0);  // more down locks: up
  EXPECT_EQ(diver.branching_value(2), 0.0);
  EXPECT_NEAR(diver.score(1, 1.0), 0.8, 1e-12);

  // Minimising: down where the objective grows, up where it falls; short
  // columns score better.
  const zorvan::VectorlengthDiver lengths(zc.get());
  EXPECT_EQ(lengths.column_lengths_, (std::vector<std::int64_t>{2, 2, 1}));
  EXPECT_EQ(lengths.branching_value(0), 0.0);
  EXPECT_EQ(lengths.branching_value(1), 1.0);
  EXPECT_DOUBLE_EQ(lengths.score(0, 0.0), (-0.5 + 1e-5) / 3.0);
  EXPECT_DOUBLE_EQ(lengths.score(1, 1.0), (0.5 * -2.0 + 1e-5) / 3.0);
}

}  // namespace
