// Node rounding on P11 and its variant with a continuous x1: the check
// modes of mip_rounding, the counters of the block, the off-root violation
// rule of mode 3 and a lazy-constraint rejection, each inside a pass task
// of a machine run.
#include "minlp/heuristics/node_rounding.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "minlp/driver/solution.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "support/model_builders.h"

namespace {

using heuristictest::PassRun;
using zorvan::Solution;

// What the rounding block of one pass left.
struct Block {
  zorvan::Counter nlp_solves = 0;
  zorvan::Counter successes = 0;
  double seconds = 0.0;
  std::shared_ptr<Solution> incumbent;
  std::size_t recorded = 0;  // solutions appended to the run record
};

class NodeRounding : public ::testing::Test {
 protected:
  void build(bool continuous_x1) {
    zvtest::buildP11(zc.get(), continuous_x1);
    heuristictest::prepare_main_context(zc.get());
  }
  void set_mode(int mode) { ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_rounding", mode), 0); }

  // The block on node's pass at the relaxation point (or point), starting
  // from incumbent.
  Block run_block(std::shared_ptr<zorvan::NodeNLPBB> node, const std::vector<double> &point = {},
                  std::shared_ptr<Solution> incumbent = nullptr) {
    Block block;
    block.incumbent = std::move(incumbent);
    zvtest::OutputCapture out(zc.get());
    run = heuristictest::run_pass(zc.get(), node, -1, [&](drivertest::ScriptedTask &task, auto &data) {
      zorvan::OwnedContext sub;
      heuristictest::solve_relaxation(data, sub, point);
      zorvan::run_node_rounding(task, data, sub.context, block.incumbent, block.nlp_solves, block.successes,
                                block.seconds);
      block.recorded = data.solutions.size();
    });
    return block;
  }

  zvtest::ContextFixture zc;
  PassRun run;
};

// The relaxation (2.1, 1.4) rounds to (2, 1) by FCRD (2.1 near 2, x1 voted
// down by the active row): the optimum 0.65, with or without a sub-solve.
TEST_F(NodeRounding, EveryCheckModeFindsTheOptimumAtTheRoot) {
  build(false);
  struct Row {
    int mode;
    zorvan::Counter nlp_solves;
  };
  for (const Row row : {Row{2, 0}, Row{3, 1}, Row{4, 1}}) {
    SCOPED_TRACE(row.mode);
    set_mode(row.mode);
    const Block b = run_block(heuristictest::root_node(zc.get(), false));
    ASSERT_NE(b.incumbent, nullptr);
    EXPECT_EQ(b.incumbent->x, (std::vector<double>{2.0, 1.0}));
    EXPECT_NEAR(b.incumbent->objective, 0.65, 1e-9);
    EXPECT_TRUE(b.incumbent->feasible);
    EXPECT_EQ(b.incumbent->origin, "FCRD");
    EXPECT_EQ(b.nlp_solves, row.nlp_solves);
    EXPECT_EQ(b.successes, 1);
    EXPECT_EQ(b.recorded, 1u);
    EXPECT_GT(b.seconds, 0.0);
    if (row.mode == 2) {
      EXPECT_EQ(b.incumbent->variable_multipliers, (std::vector<double>{0.0, 0.0}));
      EXPECT_EQ(b.incumbent->constraint_multipliers, std::vector<double>{0.0});
    }
    // The pass published the solution with its results.
    ASSERT_NE(zorvan::best_of(*run.last().solution_pool_), nullptr);
  }
}

TEST_F(NodeRounding, ModeZeroRoundsNothingAndABetterIncumbentStays) {
  build(false);
  set_mode(0);
  Block b = run_block(heuristictest::root_node(zc.get(), false));
  EXPECT_EQ(b.incumbent, nullptr);
  EXPECT_EQ(b.nlp_solves + b.successes, 0);
  EXPECT_EQ(b.seconds, 0.0);
  EXPECT_EQ(b.recorded, 0u);

  set_mode(4);
  const double best[] = {2.0, 1.0};
  const double c[] = {3.0};
  auto better = std::make_shared<Solution>(zc.get(), best, nullptr, nullptr, c, 0.5, 0.0, 0.0, 1.0, "TEST", 0);
  b = run_block(heuristictest::root_node(zc.get(), false), {}, better);
  EXPECT_EQ(b.incumbent, better);
  EXPECT_EQ(b.successes, 0);
  EXPECT_EQ(b.nlp_solves, 1);
  EXPECT_EQ(b.recorded, 1u);  // still recorded for the pass's results
}

// With x1 continuous the candidate keeps x1: at (2, 1.5 + e) it violates
// the row by e. Mode 2 accepts only e <= 1e-8; mode 3 drops e = 2e-4 off
// the root unsolved and solves e = 5e-5 (to (2, 1.5), f = 0.2); at the root
// both are solved.
TEST_F(NodeRounding, ViolationRulesOfTheCheckModes) {
  build(true);
  const auto root = heuristictest::root_node(zc.get(), true);
  struct Row {
    int mode;
    bool at_root;
    double excess;
    zorvan::Counter nlp_solves;
    bool found;
  };
  const Row rows[] = {
      {2, true, 2e-8, 0, false}, {2, true, 5e-9, 0, true},   {3, false, 2e-4, 0, false},
      {3, false, 5e-5, 1, true}, {3, true, 2e-4, 1, true},   {3, true, 5e-5, 1, true},
      {4, false, 2e-4, 1, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << (row.at_root ? " root " : " child ") << row.excess);
    set_mode(row.mode);
    const auto node = row.at_root ? heuristictest::root_node(zc.get(), false) : heuristictest::child_node(root, 0, 4);
    const Block b = run_block(node, {2.0, 1.5 + row.excess});
    EXPECT_EQ(b.nlp_solves, row.nlp_solves);
    ASSERT_EQ(b.incumbent != nullptr, row.found);
    if (!row.found) continue;
    EXPECT_TRUE(b.incumbent->feasible);
    if (row.mode == 2) {
      EXPECT_EQ(b.incumbent->x[1], 1.5 + row.excess);
    } else {
      EXPECT_NEAR(b.incumbent->objective, 0.2, 1e-6);
      EXPECT_NEAR(b.incumbent->x[1], 1.5, 1e-6);
    }
  }
}

// x1 <= 1.2 once the sub-solve's point has x1 above it.
int cap_x1(ZV_context *sub, const double *x, const double *, void *calls) {
  ++*static_cast<int *>(calls);
  if (x[1] <= 1.2 + 1e-6) return 0;
  int row = -1;
  EXPECT_EQ(ZV_add_con(sub, &row), 0);
  EXPECT_EQ(ZV_set_con_upbnd(sub, row, 1.2), 0);
  zvtest::linearRow(sub, row, {1}, {1.0});
  return 0;
}

// The fixed-integer solve ends at (2, 1.5); the lazy constraint rejects it
// and the sub-problem is built and solved again with the cut: (2, 1.2),
// f = 0.41, one NLP solve counted.
TEST_F(NodeRounding, ALazyRejectionSolvesAgainAndCountsOnce) {
  build(true);
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), cap_x1, &calls), 0);
  set_mode(4);
  const Block b = run_block(heuristictest::root_node(zc.get(), false));
  ASSERT_NE(b.incumbent, nullptr);
  EXPECT_NEAR(b.incumbent->x[1], 1.2, 1e-6);
  EXPECT_NEAR(b.incumbent->objective, 0.16 + 0.25, 1e-6);
  EXPECT_EQ(b.nlp_solves, 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(run.last().lazy_constraints.size(), 1u);
}

}  // namespace
