// The steps of an open node between its judgement and its branching, seen
// through the C interface: node rounding finds incumbents at the root, and
// reduced-cost strengthening of a linear model keeps the optimum while it
// closes nodes.
#include <gtest/gtest.h>

#include "search_models.h"

namespace {

using searchtest::load;
using searchtest::set_option;
using searchtest::solve;

TEST(NodePassSteps, NodeRoundingKeepsTheOptimumAndFindsARootIncumbent) {
  constexpr int kNodeLimitFeasible = -406;
  constexpr int kNodeLimitInfeasible = -416;
  int nodes_without = 0;
  for (const int mode : {0, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    zvtest::ContextFixture zc;
    load(zc.get(), searchtest::knapsack());
    set_option(zc.get(), "mip_rounding", mode);
    const searchtest::SearchResult r = solve(zc.get());
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 21.0, 1e-6);
    if (mode == 0) nodes_without = r.nodes;
    else EXPECT_LE(r.nodes, nodes_without);
    // Stopped after the root, only the rounding of (1, 1, 0.5, 0) has a point.
    zvtest::ContextFixture fresh;
    load(fresh.get(), searchtest::knapsack());
    set_option(fresh.get(), "mip_rounding", mode);
    set_option(fresh.get(), "mip_maxnodes", 1);
    EXPECT_EQ(solve(fresh.get()).rc, mode == 0 ? kNodeLimitInfeasible : kNodeLimitFeasible);
  }
}

TEST(NodePassSteps, ReducedCostStrengtheningKeepsTheOptimumWithFewerNodes) {
  searchtest::SearchResult results[2];
  for (const int fix : {0, 1}) {
    SCOPED_TRACE(fix);
    zvtest::ContextFixture zc;
    load(zc.get(), searchtest::multi_knapsack(30, 3));
    set_option(zc.get(), "mip_reduced_cost_fix", fix);
    set_option(zc.get(), "mip_rounding", 2);  // an early incumbent gives the gap
    results[fix] = solve(zc.get());
    ASSERT_EQ(results[fix].rc, 0) << results[fix].output;
    EXPECT_NEAR(results[fix].objective, 664.0, 1e-6);
  }
  EXPECT_EQ(results[1].x, results[0].x);
  EXPECT_LT(results[1].nodes, results[0].nodes);
  // The same search on four workers.
  zvtest::ContextFixture zc;
  load(zc.get(), searchtest::multi_knapsack(30, 3));
  set_option(zc.get(), "mip_rounding", 2);
  set_option(zc.get(), "mip_numthreads", 4);
  const searchtest::SearchResult parallel = solve(zc.get());
  ASSERT_EQ(parallel.rc, 0) << parallel.output;
  EXPECT_EQ(parallel.x, results[1].x);
  EXPECT_EQ(parallel.nodes, results[1].nodes);
}

}  // namespace

namespace {

int add_no_rows(ZV_context *, const double *, const double *, void *user) {
  *static_cast<int *>(user) += 1;
  return 0;
}

// A lazy-constraint routine that adds nothing leaves the solved node as the
// solve left it, so the reduced-cost steps of a maximised model read its
// objective in the right sense.
TEST(NodePassSteps, LazyRoutineWithoutRowsKeepsAMaximisedNodeReadable) {
  zvtest::ContextFixture zc;
  load(zc.get(), searchtest::knapsack());
  set_option(zc.get(), "mip_rounding", 2);
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), add_no_rows, &calls), 0);
  const searchtest::SearchResult r = solve(zc.get());
  ASSERT_EQ(r.rc, 0) << r.output;
  EXPECT_NEAR(r.objective, 21.0, 1e-6);
  EXPECT_GT(calls, 0);
}

}  // namespace
