// Cutting-plane passes in the branch and bound, seen through the C
// interface: each cut family keeps the known optima, cuts close the root of
// the five-cycle cover, the host's user cuts reach the nodes, and node
// counts and incumbents do not depend on the thread count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "search_models.h"
#include "support/model_builders.h"

namespace {

using searchtest::set_option;
using searchtest::solve;
using searchtest::SearchResult;

using Build = std::function<void(ZV_context *)>;
using Options = std::vector<std::pair<const char *, int>>;

const Options kEveryFamily = {{"mip_knapsack", 2}, {"mip_gomory", 2},       {"mip_zerohalf", 2},
                              {"mip_mir", 2},      {"mip_clique", 2},       {"mip_cut_flowcover", 2},
                              {"mip_cut_probing", 2}, {"mip_liftproject", 1}, {"mip_cutting_plane", 2}};

SearchResult run(const Build &build, const Options &options, int threads = 1) {
  zvtest::ContextFixture zc;
  build(zc.get());
  searchtest::switch_search_helpers_off(zc.get());
  set_option(zc.get(), "mip_branchrule", ZV_MIP_BRANCH_MOSTFRAC);
  // The cuts alone: presolve would tighten the rows first (and prove the
  // parity model infeasible itself, -205).
  set_option(zc.get(), "presolve", 0);
  set_option(zc.get(), "mip_selectrule", 1);  // the node order these counts were taken with (AUTO: best bound)
  for (const auto &[name, value] : options) set_option(zc.get(), name, value);
  set_option(zc.get(), "mip_numthreads", threads);
  return solve(zc.get());
}

Build linear(const searchtest::LinearModel &model) {
  return [model](ZV_context *zc) { searchtest::load(zc, model); };
}

// min sum x_i, x_i + x_(i+1 mod 5) >= 1: relaxation 2.5 at 0.5, optimum 3.
searchtest::LinearModel cycle_cover() {
  searchtest::LinearModel m;
  m.goal = 0;
  m.objective.assign(5, 1.0);
  for (int i = 0; i < 5; ++i) {
    std::vector<double> row(5, 0.0);
    row[i] = row[(i + 1) % 5] = 1.0;
    m.rows.push_back({1.0, searchtest::kInfinite, row});
  }
  return m;
}

// min x0 + x1, 2 x0 + 2 x1 = 3, x integer in [0, 5]: no integer point.
void build_odd_equation(ZV_context *zc) {
  zvtest::variables(zc, {0, 0}, {5, 5}, {});
  for (int j = 0; j < 2; ++j) {
    ASSERT_EQ(ZV_set_var_type(zc, j, ZVL_VARTYPE_INTEGER), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc, j, 1.0), 0);
  }
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {2.0, 2.0});
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 3.0), 0);
}

TEST(CutPassSearch, EveryFamilyKeepsTheKnownOptima) {
  constexpr int kIntegerInfeasible = -200;
  struct Case {
    const char *name;
    Build build;
    int rc;
    double objective;
    std::vector<double> x;  // empty: not checked
  };
  const std::vector<Case> cases = {
      {"knapsack 23", [](ZV_context *zc) { zvtest::buildBinaryKnapsack23(zc); }, 0, 23.0, {1, 1, 0, 0}},
      {"knapsack 21", linear(searchtest::knapsack()), 0, 21.0, {0, 1, 1, 1}},
      {"F4", [](ZV_context *zc) { zvtest::buildF4(zc); }, 0, 1.0, {}},
      {"F4c", [](ZV_context *zc) { zvtest::buildF4c(zc); }, 0, 2.1, {1, 1}},
      {"MIQP", [](ZV_context *zc) { zvtest::buildMiqp052(zc); }, 0, 0.52, {2, 1}},
      {"convex MINLP", [](ZV_context *zc) { zvtest::buildConvexMinlp6009759(zc); }, 0, 6.009759, {}},
      {"max 3x + 2y", [](ZV_context *zc) { zvtest::buildMax3x2y(zc); }, 0, 10.0, {2, 2}},
      {"five-cycle cover", linear(cycle_cover()), 0, 3.0, {}},
      {"2 x0 + 2 x1 = 3", build_odd_equation, kIntegerInfeasible, 0.0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SearchResult r = run(c.build, kEveryFamily);
    ASSERT_EQ(r.rc, c.rc) << r.output;
    if (c.rc != 0) continue;
    EXPECT_NEAR(r.objective, c.objective, 1e-6);
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-6) << j;
  }
}

// A run of a model with some options and its known optimum.
struct OptionRun {
  const char *name;
  Build build;
  Options options;
  double objective;
};

TEST(CutPassSearch, SingleFamiliesKeepTheOptimum) {
  const std::vector<OptionRun> cases = {
      {"Gomory in the tree on F4", [](ZV_context *zc) { zvtest::buildF4(zc); }, {{"mip_gomory", 2}}, 1.0},
      {"lift-and-project on knapsack 21", linear(searchtest::knapsack()), {{"mip_liftproject", 1}}, 21.0},
      {"knapsack covers at the root on knapsack 21", linear(searchtest::knapsack()), {{"mip_knapsack", 1}}, 21.0},
      {"zero-half at the root on the cycle cover", linear(cycle_cover()), {{"mip_zerohalf", 1}}, 3.0},
  };
  for (const OptionRun &c : cases) {
    SCOPED_TRACE(c.name);
    const SearchResult r = run(c.build, c.options);
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, c.objective, 1e-6);
  }
}

// Cuts that reach the node's sub-problem show in the tree: knapsack covers
// of the root (x0 + x1 + x2 <= 2 at (1, 1, 0.5, 0)) save nodes, and the
// root's Gomory or lift-and-project cuts make the cycle cover's relaxation
// integral (sum x >= 3).
TEST(CutPassSearch, RootCutsShrinkTheTree) {
  struct Case {
    const char *name;
    searchtest::LinearModel model;
    const char *option;
    double objective;
    int nodes;  // with the cuts; 0: fewer than without
  };
  const std::vector<Case> cases = {
      {"knapsack covers on knapsack 21", searchtest::knapsack(), "mip_knapsack", 21.0, 0},
      {"knapsack covers on the multi-knapsack", searchtest::multi_knapsack(30, 3), "mip_knapsack", 664.0, 0},
      {"Gomory cuts on the cycle cover", cycle_cover(), "mip_gomory", 3.0, 1},
      {"lift-and-project cuts on the cycle cover", cycle_cover(), "mip_liftproject", 3.0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SearchResult without = run(linear(c.model), {});
    const SearchResult with = run(linear(c.model), {{c.option, 1}});
    ASSERT_EQ(with.rc, 0) << with.output;
    EXPECT_NEAR(with.objective, c.objective, 1e-6);
    if (c.nodes == 0) {
      EXPECT_LT(with.nodes, without.nodes);
    } else {
      EXPECT_EQ(with.nodes, c.nodes);
      EXPECT_GT(without.nodes, c.nodes);
    }
  }
}

// The host's user cut sum x >= 3 whenever the node's point violates it.
struct UserCuts {
  int calls = 0;
  int added = 0;
};

int add_sum_cut(ZV_context *sub, const double *x, const double *, void *user) {
  auto *host = static_cast<UserCuts *>(user);
  ++host->calls;  // calls are serialised: concurrent_evals is off below
  double sum = 0.0;
  for (int j = 0; j < 5; ++j) sum += x[j];
  if (sum >= 3.0 - 1e-6) return 0;
  int row = -1;
  if (ZV_add_con(sub, &row) != 0 || ZV_set_con_lobnd(sub, row, 3.0) != 0) return -1;
  for (int j = 0; j < 5; ++j)
    if (ZV_add_con_linear_term(sub, row, j, 1.0) != 0) return -1;
  ++host->added;
  return 0;
}

TEST(CutPassSearch, UserCutsReachTheNodes) {
  const SearchResult without = run(linear(cycle_cover()), {});
  UserCuts host;
  const Build with_routine = [&host](ZV_context *zc) {
    searchtest::load(zc, cycle_cover());
    ASSERT_EQ(ZV_set_mip_usercuts_callback(zc, add_sum_cut, &host), 0);
  };
  const SearchResult with = run(with_routine, {{"concurrent_evals", 0}});
  ASSERT_EQ(with.rc, 0) << with.output;
  EXPECT_NEAR(with.objective, 3.0, 1e-6);
  EXPECT_GE(host.calls, 1);
  EXPECT_GE(host.added, 1);
  EXPECT_LT(with.nodes, without.nodes);
}

// Each run twice per thread count: the same nodes and the same point.
TEST(CutPassSearch, RunsRepeatWithAnyThreadCount) {
  UserCuts host;
  const Build with_routine = [&host](ZV_context *zc) {
    searchtest::load(zc, cycle_cover());
    ASSERT_EQ(ZV_set_mip_usercuts_callback(zc, add_sum_cut, &host), 0);
  };
  const std::vector<OptionRun> cases = {
      {"cycle cover, zero-half", linear(cycle_cover()), {{"mip_zerohalf", 1}}, 3.0},
      {"cycle cover, user cuts", with_routine, {{"concurrent_evals", 0}}, 3.0},
      {"knapsack 21, covers", linear(searchtest::knapsack()), {{"mip_knapsack", 1}}, 21.0},
  };
  for (const OptionRun &c : cases) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const SearchResult first = run(c.build, c.options, threads);
      const SearchResult second = run(c.build, c.options, threads);
      ASSERT_EQ(first.rc, 0) << first.output;
      EXPECT_NEAR(first.objective, c.objective, 1e-6);
      EXPECT_EQ(second.rc, first.rc);
      EXPECT_EQ(second.nodes, first.nodes);
      EXPECT_EQ(second.x, first.x);
    }
  }
}

// The multi-knapsack with every family on four workers: the same nodes,
// point and task trace (less times and workers) under OpenMP teams of 1 and
// 4; one and eight workers find the optimum too.
TEST(CutPassSearch, EveryFamilySearchDoesNotDependOnTheTeam) {
  const auto traced = [](int team, std::string &trace) {
    const bnbtest::OpenMpTeam omp(team);
    zvtest::ContextFixture zc;
    searchtest::load(zc.get(), searchtest::multi_knapsack(30, 3));
    set_option(zc.get(), "mip_branchrule", ZV_MIP_BRANCH_MOSTFRAC);
    for (const auto &[name, value] : kEveryFamily) set_option(zc.get(), name, value);
    set_option(zc.get(), "mip_numthreads", 4);
    return searchtest::solve_traced(zc.get(), trace);
  };
  std::string one_trace, four_trace;
  const SearchResult one = traced(1, one_trace);
  const SearchResult four = traced(4, four_trace);
  ASSERT_EQ(one.rc, 0) << one.output;
  EXPECT_NEAR(one.objective, 664.0, 1e-6);
  EXPECT_EQ(four.nodes, one.nodes);
  EXPECT_EQ(four.x, one.x);
  EXPECT_FALSE(one_trace.empty());
  EXPECT_EQ(four_trace, one_trace);
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_NEAR(run(linear(searchtest::multi_knapsack(30, 3)), kEveryFamily, threads).objective, 664.0, 1e-6);
  }
}

}  // namespace
