// The default branching rule on a small solved point: the candidate order
// (priority, in-bounds, binary, fractionality, lowest index), the two child
// decisions for values inside and outside the bounds, and no candidate.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "context/alloc.h"
#include "context/context.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/solved_point.h"
#include "minlp/branching/variable_branching.h"
#include "minlp/expect_error.h"
#include "support/test_support.h"

namespace {

using minlptest::expect_error;
using zorvan::BranchingDecisionVariable;

using branchingtest::build;
using branchingtest::Variable;

struct Decision {
  std::int64_t variable;
  double lo, up, priority;
};

std::vector<Decision> decisions_of(const zorvan::BranchingDecisions &list) {
  std::vector<Decision> out;
  for (const auto &d : list) {
    const auto &v = dynamic_cast<const BranchingDecisionVariable &>(*d);
    out.push_back({v.variable_, v.lower_bound_, v.upper_bound_, v.priority_});
  }
  return out;
}

void expect_decisions(const zorvan::BranchingDecisions &list, const std::vector<Decision> &expected) {
  const std::vector<Decision> got = decisions_of(list);
  // The size check stops the helper before the loop could index past a shorter list; ASSERT leaves
  // only this function, not the calling test.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].variable, expected[k].variable) << k;
    EXPECT_EQ(got[k].lo, expected[k].lo) << k;
    EXPECT_EQ(got[k].up, expected[k].up) << k;
    EXPECT_EQ(got[k].priority, expected[k].priority) << k;
  }
}

constexpr int kInteger = ZVL_VARTYPE_INTEGER;
constexpr int kBinary = ZVL_VARTYPE_BINARY;
constexpr int kContinuous = 0;

TEST(VariableBranching, ChoosesByPriorityBoundsTypeFractionalityAndIndex) {
  struct Case {
    const char *name;
    std::vector<Variable> vars;
    std::vector<int> priorities;  // empty: none set
    std::int64_t chosen;
  };
  // The order is strict: a later criterion counts only when the earlier ones tie, so a binary at
  // 0.1 beats an integer at 2.5. A value of 4.0 + 1e-9 is treated as integral. The binary fixed to
  // [0, 0] at 0.5 would win on type, but lies outside its bounds.
  const std::vector<Case> cases = {
      {"ties go to the lower index", {{kBinary, 0, 1, 0.5}, {kBinary, 0, 1, 0.5}}, {}, 0},
      {"more fractional wins", {{kInteger, 0, 9, 2.2}, {kInteger, 0, 9, 3.45}}, {}, 1},
      {"binary before a more fractional integer", {{kInteger, 0, 9, 2.5}, {kBinary, 0, 1, 0.1}}, {}, 1},
      {"priority first", {{kBinary, 0, 1, 0.5}, {kInteger, 0, 9, 2.1}}, {1, 2}, 1},
      {"equal priorities fall through", {{kInteger, 0, 9, 2.1}, {kBinary, 0, 1, 0.2}}, {3, 3}, 1},
      {"continuous and integral values are no candidates",
       {{kContinuous, 0, 9, 2.5}, {kInteger, 0, 9, 3.0}, {kInteger, 0, 9, 4.0 + 1e-9}, {kInteger, 0, 9, 1.1}},
       {},
       3},
      {"a value outside its bounds is no candidate", {{kBinary, 0, 0, 0.5}, {kInteger, 0, 9, 1.1}}, {}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    build(zc.get(), c.vars);
    if (!c.priorities.empty()) {
      ASSERT_EQ(ZV_set_mip_branching_priorities_all(zc.get(), c.priorities.data()), 0);
    }
    const zorvan::BranchingDecisions list = zorvan::variable_branching(zc.get(), zorvan::is_better_branching_candidate);
    // The list holds both children of the same variable, so the first entry is enough to tell
    // which one was chosen.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(decisions_of(list)[0].variable, c.chosen);
  }
}

// A sub-problem that presolved from its parent's data skips the variables
// that presolve removed, however fractional their values.
TEST(VariableBranching, AWarmStartedSubproblemSkipsRemovedVariables) {
  zvtest::ContextFixture zc;
  build(zc.get(), {{kBinary, 0, 1, 0.5}, {kInteger, 0, 9, 2.1}});
  // Without the flag in app_xPresolveRemoved variable 0 would win, being binary, so the choice of
  // variable 1 shows that the rule skips it.
  zc->presolveWarmStart = 1;
  allocInts(zc.get(), &zc->app_xPresolveRemoved, 2);
  zc->app_xPresolveRemoved[0] = 1;
  zc->app_xPresolveRemoved[1] = 0;
  EXPECT_FALSE(zorvan::is_branching_candidate(zc.get(), 0));
  const zorvan::BranchingDecisions list = zorvan::variable_branching(zc.get(), zorvan::is_better_branching_candidate);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(decisions_of(list)[0].variable, 1);
}

TEST(VariableBranching, NoCandidateIsALogicError) {
  zvtest::ContextFixture zc;
  build(zc.get(), {{kInteger, 0, 9, 2.0}, {kContinuous, 0, 9, 0.5}});
  // An integer at 2.0 has nothing to split and a continuous variable cannot be branched on at all,
  // so the rule throws instead of returning an empty list.
  expect_error<std::logic_error>([&] { zorvan::variable_branching(zc.get(), zorvan::is_better_branching_candidate); },
                                 "No variable found to branch on in variable branching.");
}

TEST(VariableBranching, DecisionsOfAValueInsideAndOutsideTheBounds) {
  // Each entry is variable, lower, upper, priority. For 2.5 the children are [3, 10] and [0, 2]. A
  // value outside is split at the nearest bound: 1.5 under a lower bound of 2 gives [2, 2] and [3,
  // 10], and 3.5 over an upper bound of 3 gives [0, 2] and [3, 3]. Priority 0.0 then goes to the
  // child holding that bound, which is not always the first in the list.
  expect_decisions(zorvan::make_variable_branching_decisions(4, 0.0, 10.0, 2.5), {{4, 3, 10, 0.0}, {4, 0, 2, 1.0}});
  expect_decisions(zorvan::make_variable_branching_decisions(1, 2.0, 10.0, 1.5), {{1, 2, 2, 0.0}, {1, 3, 10, 1.0}});
  expect_decisions(zorvan::make_variable_branching_decisions(1, 0.0, 3.0, 3.5), {{1, 0, 2, 1.0}, {1, 3, 3, 0.0}});
}

}  // namespace
