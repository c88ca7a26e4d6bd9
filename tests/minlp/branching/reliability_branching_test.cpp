// Reliability branching: the candidate filters and their order, the
// candidate limit, the pseudo-cost estimates and samples, and the decisions
// from strong-branching outcomes (scores, infeasible nodes, deductions and
// unresolved sides).
#include "minlp/branching/reliability_branching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/branching/pseudo_cost_estimates.h"
#include "minlp/branching/strong_branching_evaluation.h"
#include "minlp/branching/strong_branching_task.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_task_fixture.h"
#include "support/scratch_dir.h"

namespace {

using minlptest::expect_error;
using zorvan::StrongBranchingResult;

constexpr int I = ZVL_VARTYPE_INTEGER;
constexpr int B = ZVL_VARTYPE_BINARY;
constexpr int C = ZVL_VARTYPE_CONTINUOUS;

TEST(ReliabilityCandidates, FiltersKeepTheBestClassAndSortByFractionality) {
  struct Case {
    const char *name;
    std::vector<int> types;
    std::vector<double> x;
    std::vector<std::int64_t> expected;
  };
  for (const Case &c :
       std::vector<Case>{{"barely fractional dropped", {I, I}, {2.0005, 3.3}, {1}},
                         {"none above 0.001: all kept", {I, I}, {2.0005, 3.0008}, {1, 0}},
                         {"binary over integer", {I, B}, {2.5, 0.3}, {1}},
                         {"continuous and integral ignored", {C, I, I}, {0.5, 4.0, 1.25}, {2}},
                         {"equal fractionality in index order", {B, B, B, B}, {0.5, 0.25, 0.5, 0.25}, {0, 2, 1, 3}}}) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    drivertest::add_typed_variables(zc.get(), c.types, 0.0, 10.0);
    for (size_t j = 0; j < c.x.size(); ++j) zc->app_x[j] = c.x[j];
    EXPECT_EQ(zorvan::reliability_candidates(zc.get()), c.expected);
  }
}

// Fractionalities are 0.5, 0.4 and 0.3, so variable 0 would lead on fractionality alone. Its
// priority of 1 against 3 removes it, and the other two stay in fractionality order.
TEST(ReliabilityCandidates, HighestPriorityOnlyAndNoCandidateIsALogicError) {
  zvtest::ContextFixture zc;
  drivertest::add_typed_variables(zc.get(), {I, I, I}, 0.0, 10.0);
  for (int j = 0; j < 3; ++j) zc->app_x[j] = 1.5 + j * 0.1;
  const int priorities[] = {1, 3, 3};
  ASSERT_EQ(ZV_set_mip_branching_priorities_all(zc.get(), priorities), 0);
  EXPECT_EQ(zorvan::reliability_candidates(zc.get()), (std::vector<std::int64_t>{1, 2}));
  for (int j = 0; j < 3; ++j) zc->app_x[j] = 2.0;
  expect_error<std::logic_error>([&] { zorvan::reliability_candidates(zc.get()); },
                                 "No candidates found to reliability branching.");
}

TEST(LimitCandidates, UnreliableCandidatesUpToTheLimitAndEveryReliableOne) {
  // The counts come before the sums here. one_sided has four samples for one direction and none
  // for the other, which still counts as unreliable: with limit 1, variable 0 takes the only
  // strong place, variable 2 is dropped, and the reliable 1 and 3 stay without using up the limit.
  const zorvan::VariablePseudoCostInformation none{}, reliable{1, 2, -1.0, 3.0}, one_sided{0, 4, 0.0, 8.0};
  struct Case {
    const char *name;
    std::vector<std::int64_t> sorted;
    std::vector<zorvan::VariablePseudoCostInformation> totals;
    std::int64_t limit;
    std::vector<std::pair<std::int64_t, bool>> expected;  // (variable, strong)
  };
  // Totals are indexed by variable, not by place in the sorted list: in the third case the
  // reliable record belongs to variable 1, sorted last. With limit 0 and nothing reliable, all
  // come back unmarked, so the list is not left empty.
  for (const Case &c : std::vector<Case>{
           {"five unreliable, limit 2", {4, 3, 2, 1, 0}, {none, none, none, none, none}, 2, {{4, true}, {3, true}}},
           {"reliable kept past the limit",
            {0, 1, 2, 3},
            {none, reliable, one_sided, reliable},
            1,
            {{0, true}, {1, false}, {3, false}}},
           {"limit 0 keeps the reliable", {2, 0, 1}, {none, reliable, none}, 0, {{1, false}}},
           {"limit 0 and nothing reliable: all unmarked", {2, 0}, {none, none, none}, 0, {{2, false}, {0, false}}}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::int64_t, bool>> kept;
    for (const zorvan::ReliabilityCandidate &k : zorvan::limit_candidates(c.sorted, c.totals, c.limit))
      kept.emplace_back(k.variable, k.strong);
    EXPECT_EQ(kept, c.expected);
  }
}

TEST(PseudoCosts, SamplesAreSlopesAndEstimatesScaleTheirMeans) {
  zorvan::VariablePseudoCostInformation record;
  // A sample divides the change in objective by the signed move of the variable: (11 - 10) / (2 -
  // 2.4) = -2.5. Down slopes therefore turn negative when the objective rises, and the sum keeps
  // that sign.
  zorvan::add_pseudo_cost_sample(record, 0, 10.0, 11.0, 2.4);  // down from 2.4: 1 / -0.4
  EXPECT_EQ(record.down_count, 1);
  EXPECT_DOUBLE_EQ(record.down_sum, -2.5);
  EXPECT_FALSE(zorvan::is_reliable(record));
  // The up slope is (12 - 10) / (3 - 2.5) = 4. Reliability needs a sample on each side, so the
  // record changes state only here.
  zorvan::add_pseudo_cost_sample(record, 1, 10.0, 12.0, 2.5);  // up from 2.5: 2 / 0.5
  EXPECT_TRUE(zorvan::is_reliable(record));
  // The slopes are applied to the distances at 3.2, not at the points they were sampled from. The
  // signed down distance times the negative slope gives a positive gain.
  const StrongBranchingResult estimate = zorvan::estimated_result(record, 3.2);
  EXPECT_FALSE(estimate.evaluated);
  EXPECT_NEAR(estimate.down_gain, 0.5, 1e-12);                  // -0.2 * -2.5
  EXPECT_NEAR(estimate.up_gain, 3.2, 1e-12);                    // 0.8 * 4
  EXPECT_EQ(zorvan::estimated_result({}, 3.2).down_gain, 0.0);  // no samples: 0
  const auto sum = zorvan::total_pseudo_costs({record}, {record, {}});
  ASSERT_EQ(sum.size(), 2u);
  EXPECT_EQ(sum[0].up_count, 2);
  EXPECT_DOUBLE_EQ(sum[0].down_sum, -5.0);
}

StrongBranchingResult evaluated(double down_value, double up_value, double z) {
  StrongBranchingResult r;
  r.evaluated = true;
  r.down_value = down_value;
  r.up_value = up_value;
  r.down_gain = down_value - z;
  r.up_gain = up_value - z;
  return r;
}

TEST(StrongBranchingSamples, OnlyCandidatesWithTwoUsableSidesGiveSamples) {
  const double z = 10.0;
  std::vector<StrongBranchingResult> results(5);
  results[0] = evaluated(11.0, 12.0, z);  // both usable
  results[1] = evaluated(11.0, 12.0, z);
  // The down side is still usable here, yet the loop below expects no sample from it either: one
  // bad side discards both.
  results[1].up_infeasible = true;
  results[2] = evaluated(10.0, 12.0, z);
  results[2].down_unresolved = true;               // a limit or a failure: no slope
  results[3] = zorvan::estimated_result({}, 2.4);  // not evaluated
  const std::vector<double> point{2.4, 2.4, 2.4, 2.4, 2.4};
  const auto samples = zorvan::strong_branching_samples({0, 1, 2, 3}, point, z, results, 5);
  EXPECT_EQ(samples[0].down_count, 1);
  EXPECT_DOUBLE_EQ(samples[0].down_sum, -2.5);
  EXPECT_EQ(samples[0].up_count, 1);
  EXPECT_NEAR(samples[0].up_sum, 2.0 / 0.6, 1e-12);
  for (size_t j = 1; j < 5; ++j) {
    EXPECT_EQ(samples[j].down_count + samples[j].up_count, 0) << j;
  }
}

// The hundreds of a code do not decide its class: -401 is usable while -410 is unresolved. A code
// mistaken for infeasible would cut off a branch without proof, and so could lose solutions.
TEST(StrongBranchOutcome, OnlyAProofMakesABranchInfeasible) {
  using zorvan::StrongBranchOutcome;
  struct Case {
    int code;
    StrongBranchOutcome outcome;
  };
  for (const Case &c : {Case{0, StrongBranchOutcome::usable}, Case{-103, StrongBranchOutcome::usable},
                        Case{-401, StrongBranchOutcome::usable}, Case{-200, StrongBranchOutcome::infeasible},
                        Case{-205, StrongBranchOutcome::infeasible}, Case{-300, StrongBranchOutcome::unresolved},
                        Case{-301, StrongBranchOutcome::unresolved}, Case{-410, StrongBranchOutcome::unresolved},
                        Case{-511, StrongBranchOutcome::unresolved}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(zorvan::classify_strong_branch(c.code), c.outcome);
  }
  EXPECT_THROW(zorvan::classify_strong_branch(-414), std::logic_error);
}

// Decisions over the fixture's main context (minimising unless a case says).
class ReliabilityDecisions : public nodetest::NodeTaskTest {
 protected:
  // Each call starts a task on the root at position 0, so tests call reset_machine() between two
  // calls. Results are indexed by variable, not by place among the candidates.
  zorvan::BranchingDecisions decide(const std::vector<std::int64_t> &candidates,
                                    const std::vector<StrongBranchingResult> &results) {
    zorvan::NodeTask &t = started(root_node, 0);
    return zorvan::reliability_branching_decisions(record_of(t), lower.data(), upper.data(), point.data(), candidates,
                                                   results);
  }
  static const zorvan::BranchingDecisionVariable &variable_decision(const zorvan::BranchingDecisions &list, size_t k) {
    return dynamic_cast<const zorvan::BranchingDecisionVariable &>(*list.at(k));
  }
  std::vector<double> lower{0, 0, 0}, upper{5, 5, 5}, point{2.4, 1.5, 3.7};
};

TEST_F(ReliabilityDecisions, TheBestScoreWinsForEitherGoal) {
  std::vector<StrongBranchingResult> results(3);
  // A score is 0.9 times the smaller gain plus 0.1 times the larger: 0.9 * 1 + 0.1 * 5 = 1.4. The
  // balanced pair wins although its total gain is lower, 4 against 6.
  results[0].down_gain = 1.0, results[0].up_gain = 5.0;  // score 1.4
  results[1].down_gain = 2.0, results[1].up_gain = 2.0;  // score 2.0
  zorvan::BranchingDecisions list = decide({0, 1}, results);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(variable_decision(list, 0).variable_, 1);
  EXPECT_EQ(variable_decision(list, 0).lower_bound_, 2.0);  // up child first
  EXPECT_EQ(variable_decision(list, 1).upper_bound_, 1.0);

  reset_machine();
  zc->objGoal = 1;  // maximising: gains are losses, the smaller score wins
  for (StrongBranchingResult &r : results) r.down_gain = -r.down_gain, r.up_gain = -r.up_gain;
  list = decide({0, 1}, results);
  EXPECT_EQ(variable_decision(list, 0).variable_, 1);

  reset_machine();
  // Ties are settled by the place in the candidate list, 0 before 1 here, and not by the point,
  // where 1.5 is more fractional than 2.4.
  results[0].up_gain = results[0].down_gain = -2.0;  // equal scores: the first (more fractional) one
  EXPECT_EQ(variable_decision(decide({0, 1}, results), 0).variable_, 0);
}

TEST_F(ReliabilityDecisions, InfeasibleSidesCloseTheNodeOrDeduceBounds) {
  // At 2.4 an infeasible down side leaves x0 >= 3, and at 3.7 an infeasible up side leaves x2 <=
  // 3. Both deductions go into a single decision, and nothing is branched on, though variable 1
  // has two usable sides.
  std::vector<StrongBranchingResult> results(3, evaluated(12.0, 13.0, 10.0));
  results[0].down_infeasible = true;
  results[2].up_infeasible = true;
  zorvan::BranchingDecisions list = decide({0, 1, 2}, results);
  ASSERT_EQ(list.size(), 1u);  // the node itself with the deduced bounds
  const auto &deduced = dynamic_cast<const zorvan::BranchingDecisionVariables &>(*list[0]);
  EXPECT_EQ(deduced.to_string(), "((0,3,5)(2,0,3))");

  reset_machine();
  const zvtest::ScratchDir directory;
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", (directory.path() + "/").c_str()), 0);
  zc->options.mip_outsub = 1;
  // One variable with no feasible side is enough to close the node, whatever the others deduce.
  // The logged scores are the gains, 12 - 10 and 13 - 10, and the 0 in the log's name matches the
  // position decide() uses.
  results[1].down_infeasible = results[1].up_infeasible = true;
  EXPECT_TRUE(decide({0, 1, 2}, results).empty());
  reset_machine();  // the old machine and its runs close the debug log
  EXPECT_EQ(zvtest::readAll(directory.path("zdbg_mip_0.log")),
            "Infeasible node from strong branching on j 1 dinfeas 1 dscore 2 uinfeas 1 uscore 3\n");
}

TEST_F(ReliabilityDecisions, UnresolvedSidesGiveNoDeductionAndScoreZero) {
  std::vector<StrongBranchingResult> results(3, evaluated(12.0, 13.0, 10.0));
  // Scores are 0.9 * 0 + 0.1 * 3 = 0.3 for variable 0, 0.2 for variable 1 and 0.5 for variable 2.
  // An unresolved side proves nothing, so deducing a bound from it could cut off solutions.
  results[0].down_unresolved = true, results[0].down_gain = 0.0;  // a -410 or -300 side
  results[1].up_unresolved = true, results[1].up_gain = 0.0;
  results[2].down_gain = 0.5, results[2].up_gain = 0.5;
  const zorvan::BranchingDecisions list = decide({0, 1, 2}, results);
  ASSERT_EQ(list.size(), 2u);                          // two children, no deduction
  EXPECT_EQ(variable_decision(list, 0).variable_, 2);  // 0.5 beats 0.9 * 0 + 0.1 * gain
}

TEST_F(ReliabilityDecisions, OneCandidateBranchesOnItAndNoneIsALogicError) {
  // Default results are enough for a single candidate: no score has to separate it from another.
  // At 3.7 the children are x2 >= 4 and x2 <= 3.
  const std::vector<StrongBranchingResult> results(3);
  const zorvan::BranchingDecisions list = decide({2}, results);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(variable_decision(list, 0).lower_bound_, 4.0);
  EXPECT_EQ(variable_decision(list, 1).upper_bound_, 3.0);
  reset_machine();
  expect_error<std::logic_error>([&] { decide({}, results); }, "No candidates given to reliability branching.");
}

}  // namespace
