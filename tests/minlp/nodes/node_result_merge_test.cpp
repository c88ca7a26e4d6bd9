// The merge of a node pass into its targeted time stamp: what each field of
// the pass's record changes, and pseudo-cost totals that do not depend on the
// order in which passes merged.
#include "minlp/nodes/node_result_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/solution.h"
#include "minlp/nodes/node_task_fixture.h"

namespace {

using nodetest::NodeTaskTest;
using zorvan::NodeTaskDynamicData;
using zorvan::TimeStampData;

// Two calls with the same upper bound give separate objects with equal contents, so a set that
// still holds one of them must compare cuts by content and not by address.
std::shared_ptr<const zorvan::Cut> cut(double upper) {
  return std::make_shared<const zorvan::Cut>(zorvan::CUT_GOMORY, std::vector<std::int32_t>{0, 2},
                                             std::vector<double>{1.0, -1.0}, -DBL_MAX, upper);
}

// The objectives come in the order in which the pool lists its solutions, so comparing the result
// with a vector checks the order too. The downcast requires that each pool entry is a
// zorvan::Solution.
std::vector<double> pool_objectives(TimeStampData &t) {
  std::vector<double> objectives;
  for (const auto &s : t.solution_pool_->get_solutions())
    objectives.push_back(static_cast<const zorvan::Solution &>(*s).objective);
  return objectives;
}

class NodeMerge : public NodeTaskTest {
 protected:
  // A pass at position on the node at depth 3 (relaxation value 2.5) whose
  // record prepare fills; finish merges it into the next time stamp.
  void merge(const std::function<void(NodeTaskDynamicData &, TimeStampData &)> &prepare,
             zorvan::Counter position = 4) {
    // The task has to be started before record_of, because the machine looks up the record by the
    // task. The prepare function also receives the next time stamp, so a case can put earlier
    // values there before finish merges the record into them.
    zorvan::NodeTask &task = started(node, position);
    prepare(record_of(task), next());
    task.finish(record_of(task));
  }
  // The base SetUp runs first because it creates root_node. Each child is one deeper than its
  // father, so three nested calls from the root at depth 0 give the depth 3 that the cases expect
  // in max_depth.
  void SetUp() override {
    NodeTaskTest::SetUp();
    node = child(child(child(root_node, 0, 0.5, 0.0, 0.0), 0, 0.5, 0.0, 0.0), 0, 0.5, 0.0, 0.0);
    node->relaxation_value = 2.5;
  }
  std::shared_ptr<zorvan::NodeNLPBB> node;
};

// One row of the table: prepare runs between the start and the finish of the pass, check runs on
// the time stamp after the merge.
struct MergeCase {
  const char *name;
  std::function<void(NodeTaskDynamicData &, TimeStampData &)> prepare;
  std::function<void(const TimeStampData &)> check;
};

TEST_F(NodeMerge, FieldsOfThePass) {
  // One value for each of the three variables of the main context, shared by the solutions below,
  // which differ only in their objective.
  const double x[] = {1.0, 1.0, 0.5};
  const auto solution = [&](double objective) {
    return std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, nullptr, objective, 0.0, 0.0, 1.0,
                                              "LEAF", 0);
  };
  // Several cases set the time stamp and the record to different values to show which one wins. A
  // convexity status of 1 is not overwritten by a flag of -1, while an untouched status takes the
  // flag. The effort unit keeps the larger value: 3 against 2 stays 3, and 7 replaces the initial
  // value.
  const std::vector<MergeCase> cases = {
      {"early finish", [](NodeTaskDynamicData &, TimeStampData &) {},
       [&](const TimeStampData &t) {
         // A pass that counts as a node adds one to nodes_processed and takes one from open_nodes,
         // here 0 - 1 = -1. Created tasks are added on top, so two children give 2 - 1 = 1, and a
         // pass that does not count as a node leaves both at 0.
         EXPECT_EQ(t.nodes_processed, 1);
         EXPECT_EQ(t.open_nodes, -1);
         EXPECT_EQ(t.bound_updates, (std::vector<std::shared_ptr<bnblib::AbstractNode>>{node}));
         EXPECT_EQ(t.max_depth, 3);
         EXPECT_TRUE(t.has_last_node_objective);
         EXPECT_EQ(t.last_node_objective, 2.5);
         // The value -1 stands for no restart request. The tasks here belong to restart 0, and the
         // request case below expects 1, the index after it.
         EXPECT_EQ(t.restart_index, -1);
       }},
      {"two children", [](NodeTaskDynamicData &d, TimeStampData &) { d.created_tasks = 2; },
       [](const TimeStampData &t) {
         EXPECT_EQ(t.nodes_processed, 1);
         EXPECT_EQ(t.open_nodes, 1);
       }},
      {"next pass scheduled", [](NodeTaskDynamicData &d, TimeStampData &) { d.counts_as_node = false; },
       [](const TimeStampData &t) {
         EXPECT_EQ(t.nodes_processed, 0);
         EXPECT_EQ(t.open_nodes, 0);
       }},
      {"one cut merged twice",
       [](NodeTaskDynamicData &d, TimeStampData &) {
         // Both lists carry a pair of equal cuts, and each target set must end with one. Cuts from
         // the callback go to lazy_constraints, the others to cuts, so the different upper bounds
         // 3 and 4 show that the two are not mixed up.
         d.new_global_cuts = {cut(3.0), cut(3.0)};
         d.callback_cuts = {cut(4.0), cut(4.0)};
         d.callback_seconds = 0.5;
       },
       [](const TimeStampData &t) {
         EXPECT_EQ(t.cuts.size(), 1u);
         EXPECT_EQ(t.lazy_constraints.size(), 1u);
         EXPECT_EQ((*t.lazy_constraints.begin())->upper_bound, 4.0);
         EXPECT_EQ(t.lazy_constraint_time, 0.5);
       }},
      {"a full pool refuses a worse solution",
       [&](NodeTaskDynamicData &d, TimeStampData &t) {
         // Ten offers with objectives 10 to 19 fill the pool. The solution with 25 is worse than
         // the 19 at the end and is refused; the one with 5 enters at the front and pushes out 19,
         // which leaves 5 and 10 to 18.
         for (int k = 0; k < 10; ++k) drivertest::offer(zc.get(), t, 10.0 + k);
         d.solutions = {solution(25.0), solution(5.0)};
       },
       [&](const TimeStampData &t) {
         // The cast is needed because pool_objectives takes a non-const time stamp; the pool is
         // only read here.
         EXPECT_EQ(pool_objectives(const_cast<TimeStampData &>(t)),
                   (std::vector<double>{5.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0}));
       }},
      {"convexity -1 stays",
       [](NodeTaskDynamicData &d, TimeStampData &t) { t.convexity_status = -1, d.convexity_flag = -1; },
       [](const TimeStampData &t) { EXPECT_EQ(t.convexity_status, -1); }},
      {"convexity 1 stays",
       [](NodeTaskDynamicData &d, TimeStampData &t) { t.convexity_status = 1, d.convexity_flag = -1; },
       [](const TimeStampData &t) { EXPECT_EQ(t.convexity_status, 1); }},
      {"convexity found", [](NodeTaskDynamicData &d, TimeStampData &) { d.convexity_flag = -1; },
       [](const TimeStampData &t) { EXPECT_EQ(t.convexity_status, -1); }},
      {"effort unit by maximum",
       [](NodeTaskDynamicData &d, TimeStampData &t) { t.largest_reported_value = 3.0, d.root_effort = 2.0; },
       [](const TimeStampData &t) { EXPECT_EQ(t.largest_reported_value, 3.0); }},
      {"effort unit recorded", [](NodeTaskDynamicData &d, TimeStampData &) { d.root_effort = 7.0; },
       [](const TimeStampData &t) { EXPECT_EQ(t.largest_reported_value, 7.0); }},
      {"restart request", [](NodeTaskDynamicData &d, TimeStampData &) { d.restart_requested = true; },
       [](const TimeStampData &t) { EXPECT_EQ(t.restart_index, 1); }},
      {"memory and totals",
       [](NodeTaskDynamicData &d, TimeStampData &t) {
         d.out_of_memory = true;
         d.root_cut_passes = 2, d.relaxations_at_root = 3, d.relaxations = 4, d.relaxation_seconds = 0.25;
         // The times in this case are powers of two, which doubles hold exactly, so the checks can
         // use plain equality.
         d.rounding_nlp_solves = 5, d.rounding_successes = 1, d.rounding_time = 0.5;
         d.cut_statistics[zorvan::CUT_GOMORY].TreeActive = 6;
         d.cut_statistics[zorvan::CUT_GOMORY].SeparationTime = 0.125;
         // A start value other than zero tells adding from overwriting: the 4 relaxations of the
         // pass must give 10 + 4 = 14. The 3 relaxations at the root go to root_round_count and
         // are not part of that sum.
         t.tree_round_count = 10;
       },
       [](const TimeStampData &t) {
         EXPECT_TRUE(t.out_of_memory);
         EXPECT_EQ(t.root_cut_rounds, 2);
         EXPECT_EQ(t.root_round_count, 3);
         EXPECT_EQ(t.tree_round_count, 14);
         EXPECT_EQ(t.node_time, 0.25);
         const zorvan::HeuristicStatistics &rounding = t.heuristic_statistics[zorvan::HEURISTIC_ROUNDING];
         EXPECT_EQ(rounding.calls, 5);
         EXPECT_EQ(rounding.successes, 1);
         EXPECT_EQ(rounding.time, 0.5);
         EXPECT_EQ(t.cut_statistics[zorvan::CUT_GOMORY].TreeActive, 6);
         EXPECT_EQ(t.cut_statistics[zorvan::CUT_GOMORY].SeparationTime, 0.125);
       }},
  };
  for (const MergeCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The counters add up over merges, so each case needs a fresh machine. The node is the same
    // object throughout.
    reset_machine();
    merge(c.prepare);
    c.check(next());
  }
}

// The last node objective is the one of the pass with the largest position,
// whichever merged last.
TEST_F(NodeMerge, LastNodeObjectiveFromTheLargestPosition) {
  for (const bool later_first : {false, true}) {
    SCOPED_TRACE(later_first);
    reset_machine();
    for (const zorvan::Counter position : later_first ? std::vector<zorvan::Counter>{7, 3}
                                                       : std::vector<zorvan::Counter>{3, 7}) {
      // The value equals the position, so the final objective tells which pass it came from. In
      // the order 7, 3 the node already holds 3 when the second pass merges, and a merge that took
      // the latest value would end at 3.
      node->relaxation_value = static_cast<double>(position);
      merge([](NodeTaskDynamicData &, TimeStampData &) {}, position);
    }
    EXPECT_EQ(next().last_node_objective, 7.0);
  }
}

// Samples whose floating-point sum depends on the order of the additions:
// in every merge order the pass to the time stamp adds them in position
// order, to bit-identical totals; the continuous variable gets none.
TEST_F(NodeMerge, PseudoCostsDoNotDependOnTheMergeOrder) {
  // Pass k runs at positions[k] and brings samples[k]. Sorted by position the samples are -1e16,
  // 1e16, 1, which add up to 1. In the order 1e16, 1, -1e16 the 1 would be lost, because doubles
  // near 1e16 are 2 apart, and the sum would be 0.
  const std::vector<zorvan::Counter> positions = {4, 9, 2};
  const std::vector<double> samples = {1e16, 1.0, -1e16};
  // The indices start in ascending order because next_permutation stops after the last
  // arrangement; from here the loop visits all six.
  std::vector<std::size_t> order = {0, 1, 2};
  std::vector<zorvan::VariablePseudoCostInformation> first;
  do {
    reset_machine();
    for (const std::size_t k : order) {
      merge(
          [&](NodeTaskDynamicData &d, TimeStampData &) {
            // All three variables get the increment, the continuous one included, so its zero
            // totals below show that it was skipped and not merely left without samples.
            d.pseudo_cost_increments.assign(3, {1, 1, samples[k], 2.0 * samples[k]});
          },
          positions[k]);
    }
    // The samples are added up in this call, so the totals are read after it.
    machine->process_time_stamp();
    const std::vector<zorvan::VariablePseudoCostInformation> &totals = next().pseudo_costs;
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].down_count, 3);
    EXPECT_EQ(totals[1].up_count, 3);
    EXPECT_EQ(totals[0].down_sum, 1.0);  // (-1e16 + 1e16) + 1, the position order
    EXPECT_EQ(totals[2].down_count, 0);
    EXPECT_EQ(totals[2].up_sum, 0.0);
    // The totals of the first merge order serve as the reference for the others. Comparing the
    // bytes is stricter than ==, which would take 0.0 and -0.0 as equal; the size check above
    // keeps the read within both arrays.
    if (first.empty()) first = totals;
    EXPECT_EQ(std::memcmp(first.data(), totals.data(), sizeof(totals[0]) * totals.size()), 0);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
