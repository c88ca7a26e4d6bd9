// Method 1 through ZV_solve: known optima, exit codes and EXIT lines, the
// mended outcomes (unbounded root, a limit met by an exhausted tree), and the
// same result with 1 and 4 threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cjson/cJSON.h>

#include "search_models.h"
#include "support/scratch_dir.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

struct Outcome {
  int rc = 0;
  double objective = 0.0;
  std::vector<double> x;
  int incumbent = -1;  // ZV_get_mip_incumbent_x
  int nodes = 0;
  std::string output;
};

void set_int(ZV_context *zc, const char *name, int value) {
  EXPECT_EQ(ZV_set_int_param_by_name(zc, name, value), 0) << name;
}

Outcome solve(ZV_context *zc, int threads) {
  set_int(zc, "mip_numthreads", threads);
  set_int(zc, "mip_branchrule", 1);
  const searchtest::SearchResult result = searchtest::solve(zc);
  Outcome r;
  r.rc = result.rc;
  r.x = result.x;
  r.nodes = result.nodes;
  r.output = result.output;
  ZV_get_obj_value(zc, &r.objective);
  ZV_get_var_primal_values_all(zc, r.x.data());
  std::vector<double> incumbent(r.x.size(), 0.0);
  r.incumbent = ZV_get_mip_incumbent_x(zc, incumbent.data());
  return r;
}

void expect_point(const std::vector<double> &x, const std::vector<double> &expected, double tol) {
  ASSERT_EQ(x.size(), expected.size());
  for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], expected[j], tol) << j;
}

bool has(const std::string &text, const char *line) { return text.find(line) != std::string::npos; }

using Builder = zvtest::KnownMipModel (*)(ZV_context *);

TEST(NlpbbSolve, KnownOptimaWithOneAndFourThreads) {
  const struct {
    const char *name;
    Builder build;
    double tol;
  } cases[] = {{"knapsack 23", zvtest::buildBinaryKnapsack23, 1e-6},
               {"knapsack 21", zvtest::buildBinaryKnapsack21, 1e-6},
               {"miqp 0.52", zvtest::buildMiqp052, 1e-6},
               {"convex minlp", [](ZV_context *zc) { return zvtest::buildConvexMinlp6009759(zc); }, 1e-4}};
  for (const auto &c : cases) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + " threads " + std::to_string(threads));
      zvtest::ContextFixture zc;
      const zvtest::KnownMipModel model = c.build(zc.get());
      const Outcome r = solve(zc.get(), threads);
      ASSERT_EQ(r.rc, 0) << r.output;
      EXPECT_NEAR(r.objective, model.optimum.f, c.tol);
      expect_point(r.x, model.optimum.x, c.tol);
      EXPECT_EQ(r.incumbent, 0);
      EXPECT_TRUE(has(r.output, c.tol < 1e-5 ? "EXIT: Optimal solution found.\n" : "EXIT: Optimal solution found"))
          << r.output;
      double bound = 0.0;
      ASSERT_EQ(ZV_get_mip_relaxation_bnd(zc.get(), &bound), 0);
      if (model.optimum.f == 23.0) {
        EXPECT_GE(bound, 23.0 - 1e-6);
      }
    }
  }
}

TEST(NlpbbSolve, InfeasibleParityAndLimitsWithoutIncumbent) {
  {
    zvtest::ContextFixture zc;
    zvtest::buildInfeasibleParity(zc.get());
    set_int(zc.get(), "presolve", 0);  // presolve alone proves it (-205)
    const Outcome r = solve(zc.get(), 1);
    EXPECT_EQ(r.rc, -200) << r.output;
    EXPECT_TRUE(has(r.output, "EXIT: Problem appears to be infeasible.\n")) << r.output;
    EXPECT_EQ(r.incumbent, 1);
  }
  {
    zvtest::ContextFixture zc;
    zvtest::buildMultiKnapsack(zc.get(), 30, 3);
    set_int(zc.get(), "mip_maxnodes", 1);
    // Without heuristics and cuts the fractional root leaves no incumbent.
    set_int(zc.get(), "mip_cut_strategy", 0);
    set_int(zc.get(), "mip_heuristic_strategy", 0);
    set_int(zc.get(), "mip_heuristic_localsearch", 0);
    set_int(zc.get(), "mip_rounding", 0);
    const Outcome r = solve(zc.get(), 1);
    EXPECT_EQ(r.rc, -416) << r.output;
    EXPECT_TRUE(has(r.output, "EXIT: Node limit reached. No integer feasible point found.\n")) << r.output;
  }
  {
    zvtest::ContextFixture zc;
    zvtest::buildBinaryKnapsack23(zc.get());
    ASSERT_EQ(ZV_set_double_param_by_name(zc.get(), "mip_maxtime_real", 0.0), 0);
    const Outcome r = solve(zc.get(), 1);
    EXPECT_EQ(r.rc, -411) << r.output;
    EXPECT_TRUE(has(r.output, "EXIT: Time limit reached. No integer feasible point found.\n")) << r.output;
  }
}

TEST(NlpbbSolve, StopsWithAnIncumbent) {
  const struct {
    const char *option;
    int value;
    int rc;
    const char *exit;
  } cases[] = {{"mip_terminate", 1, -404, "EXIT: Terminating at first integer feasible point.\n"},
               {"mip_maxnodes", 1, -406, "EXIT: Node limit reached. Integer feasible point found.\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option);
    zvtest::ContextFixture zc;
    zvtest::buildMultiKnapsack(zc.get(), 30, 3);  // its root stays open
    set_int(zc.get(), c.option, c.value);
    const Outcome r = solve(zc.get(), 1);
    EXPECT_EQ(r.rc, c.rc) << r.output;
    EXPECT_TRUE(has(r.output, c.exit)) << r.output;
    EXPECT_EQ(r.incumbent, 0);
  }
}

// An unbounded root relaxation is reported as such, not as an infeasible
// tree nor as an optimum, whichever method solves the root LP (the default
// is the barrier, whose node sub-problems would cross over).
TEST(NlpbbSolve, UnboundedRootRelaxationIsReported) {
  for (const int lp_algorithm : {-1, 2, 3}) {
    SCOPED_TRACE(lp_algorithm);
    zvtest::ContextFixture zc;
    zvtest::buildUnboundedIntegers(zc.get());
    set_int(zc.get(), "presolve", 0);
    set_int(zc.get(), "mip_root_lpalg", lp_algorithm);
    const Outcome r = solve(zc.get(), 1);
    EXPECT_TRUE(r.rc == -300 || r.rc == -301) << r.rc << r.output;
    EXPECT_TRUE(has(r.output, r.rc == -300 ? "EXIT: Problem appears to be unbounded.\n"
                                           : "EXIT: Problem is unbounded or infeasible.\n"))
        << r.output;
  }
}

// A tree searched to its end at exactly mip_maxnodes nodes is no limit.
TEST(NlpbbSolve, TreeExhaustedAtTheNodeLimitIsOptimal) {
  int nodes = 0;
  {
    zvtest::ContextFixture zc;
    zvtest::buildBinaryKnapsack21(zc.get());
    const Outcome r = solve(zc.get(), 1);
    ASSERT_EQ(r.rc, 0) << r.output;
    nodes = r.nodes;
  }
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  set_int(zc.get(), "mip_maxnodes", nodes);
  const Outcome r = solve(zc.get(), 1);
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_EQ(r.nodes, nodes);
  EXPECT_NEAR(r.objective, 21.0, 1e-6);
}

TEST(NlpbbSolve, MultiKnapsackOptimaOnOneTwoAndEightThreads) {
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    zvtest::ContextFixture zc;
    const std::vector<double> profits = zvtest::buildMultiKnapsack(zc.get(), 30, 3);
    ASSERT_EQ(std::vector<double>(profits.begin(), profits.begin() + 4), (std::vector<double>{20, 16, 16, 31}));
    const Outcome r = solve(zc.get(), threads);
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 664.0, 1e-6);
  }
}

// The host's row x2 + x3 <= 1, added whenever a point violates it.
int add_pair_row(ZV_context *sub, const double *x, const double *, void *) {
  if (x[1] + x[2] <= 1.0 + 1e-6) return 0;
  int r = -1;
  ZV_add_con(sub, &r);
  ZV_set_con_upbnd(sub, r, 1.0);
  ZV_add_con_linear_term(sub, r, 1, 1.0);
  ZV_add_con_linear_term(sub, r, 2, 1.0);
  return 0;
}

// With the default heuristics: no point may bypass the host's row.
TEST(NlpbbSolve, LazyRowChangesTheOptimum) {
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), add_pair_row, nullptr), 0);
  const Outcome r = solve(zc.get(), 1);
  ASSERT_EQ(r.rc, 0) << r.output;
  EXPECT_NEAR(r.objective, 19.0, 1e-6);
  expect_point(r.x, {1, 1, 0, 0}, 1e-6);
  EXPECT_TRUE(has(r.output, "# of lazy constraints               =  1 (")) << r.output;
}

// A host routine that adds its row at every call, whether or not the point
// violates it.
struct EndlessRows {
  int variables[2];
  double upper;
  int calls = 0;
};

int add_row_every_time(ZV_context *sub, const double *, const double *, void *user) {
  auto &rows = *static_cast<EndlessRows *>(user);
  rows.calls += 1;
  int r = -1;
  ZV_add_con(sub, &r);
  ZV_set_con_upbnd(sub, r, rows.upper);
  for (const int j : rows.variables) ZV_add_con_linear_term(sub, r, j, 1.0);
  return 0;
}

// The pass stops asking once the routine's rows all hold at the point: a
// row that never cuts anything off leaves the optimum, a row that cuts off
// the first point gives the optimum with it.
TEST(NlpbbSolve, LazyRoutineThatAlwaysAddsARowEnds) {
  const struct {
    const char *name;
    EndlessRows rows;
    double optimum;
  } cases[] = {{"row that always holds", {{0, 1}, 2.0}, 21.0}, {"row that cuts off once", {{1, 2}, 1.0}, 19.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildBinaryKnapsack21(zc.get());
    EndlessRows rows = c.rows;
    ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), add_row_every_time, &rows), 0);
    const Outcome r = solve(zc.get(), 1);
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, c.optimum, 1e-6);
    EXPECT_GT(rows.calls, 0);
  }
}

// Stops the run at its third call.
int stop_at_third_call(ZV_context *, const double *, const double *, void *user) {
  int &calls = *static_cast<int *>(user);
  calls += 1;
  return calls == 3 ? -504 : 0;
}

TEST(NlpbbSolve, NodeRoutineStopsTheRun) {
  zvtest::ContextFixture zc;
  zvtest::buildMultiKnapsack(zc.get(), 30, 3);
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_node_callback(zc.get(), stop_at_third_call, &calls), 0);
  const Outcome r = solve(zc.get(), 1);
  EXPECT_EQ(r.rc, -504) << r.output;
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(has(r.output, "EXIT: Termination by user.\n")) << r.output;
}

TEST(NlpbbSolve, NonconvexMinlpIsWarnedAndNeverBeatsTheBestKnown) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    zvtest::ContextFixture zc;
    const zvtest::KnownMipModel model = zvtest::buildNonconvexMinlp(zc.get());
    const Outcome r = solve(zc.get(), threads);
    EXPECT_TRUE(has(r.output, "WARNING: Problem appears to have nonlinear equalities and be non-convex.\n"
                              "         The Zorvan mixed integer solver is designed for convex problems.\n"))
        << r.output;
    ASSERT_EQ(r.incumbent, 0) << r.output;
    EXPECT_GE(r.objective, model.optimum.f - 1e-4);
    EXPECT_NEAR(r.x[0] * r.x[0] + r.x[2], 1.25, 1e-4);
  }
}

TEST(NlpbbSolve, LargerMultiKnapsack) {
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    zvtest::ContextFixture zc;
    zvtest::buildMultiKnapsack(zc.get(), 50, 5);
    const Outcome r = solve(zc.get(), threads);
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 1113.0, 1e-6);
  }
}

// The JSON report: the run's status and, of the cut families, only those on.
TEST(NlpbbSolve, JsonReportHoldsStatusDepthAndTheCutFamiliesOn) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "out_jsonname", dir.path("report.json").c_str()), 0);
  set_int(zc.get(), "out_jsoninfo", 1);
  set_int(zc.get(), "mip_cut_strategy", 0);
  for (const char *off : {"mip_knapsack", "mip_clique", "mip_mir", "mip_gomory", "mip_zerohalf", "mip_liftproject",
                          "mip_cut_flowcover"})
    set_int(zc.get(), off, 0);
  set_int(zc.get(), "mip_cut_probing", 1);
  const Outcome r = solve(zc.get(), 1);
  ASSERT_EQ(r.rc, 0) << r.output;
  cJSON *report = cJSON_Parse(zvtest::readAll(dir.path("report.json")).c_str());
  ASSERT_NE(report, nullptr);
  const cJSON *output = cJSON_GetObjectItemCaseSensitive(report, "Output");
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(output, "Status")->valuedouble, 0.0);
  const cJSON *nlpbb = cJSON_GetObjectItemCaseSensitive(report, "NLPBB");
  ASSERT_NE(nlpbb, nullptr);
  EXPECT_NE(cJSON_GetObjectItemCaseSensitive(nlpbb, "HighestNodeDepth"), nullptr);
  EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(nlpbb, "NumberOfRestarts")->valuedouble, 0.0);
  const cJSON *cuts = cJSON_GetObjectItemCaseSensitive(nlpbb, "Cuts");
  ASSERT_NE(cuts, nullptr);
  ASSERT_EQ(cJSON_GetArraySize(cuts), 1);
  EXPECT_STREQ(cuts->child->string, "Probing");
  EXPECT_NE(cJSON_GetObjectItemCaseSensitive(cuts->child, "RootActiveEnd"), nullptr);
  cJSON_Delete(report);
}

}  // namespace

namespace {

// The progress table of a run: the lines from "Tree search" to the EXIT line.
std::string tree_table(const std::string &output) {
  const size_t from = output.find("Tree search");
  const size_t to = output.find("EXIT:");
  return from == std::string::npos || to == std::string::npos ? std::string() : output.substr(from, to - from);
}

// Keeps every processor busy while it lives.
class CpuHog {
 public:
  CpuHog() {
    for (unsigned k = 0; k < std::max(2u, std::thread::hardware_concurrency()); ++k)
      threads_.emplace_back([this] {
        volatile double sink = 0.0;
        while (!stop_) sink = sink + 1.0;
      });
  }
  ~CpuHog() {
    stop_ = true;
    for (std::thread &t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct TracedRun {
  searchtest::SearchResult result;
  std::string trace;
  int solves = 0;
  double bound = 0.0;
};

TracedRun traced_run(Builder build) {
  zvtest::ContextFixture zc;
  build(zc.get());
  set_int(zc.get(), "mip_numthreads", 4);
  set_int(zc.get(), "mip_branchrule", 1);
  set_int(zc.get(), "mip_outlevel", 1);
  TracedRun run;
  run.result = searchtest::solve_traced(zc.get(), run.trace);
  EXPECT_EQ(ZV_get_mip_number_solves(zc.get(), &run.solves), 0);
  EXPECT_EQ(ZV_get_mip_relaxation_bnd(zc.get(), &run.bound), 0);
  return run;
}

// Ten runs with four threads, half of them beside a CPU hog, are the same run.
void expect_ten_equal_runs(Builder build) {
  const TracedRun first = traced_run(build);
  ASSERT_EQ(first.result.rc, 0) << first.result.output;
  ASSERT_FALSE(first.trace.empty());
  for (int k = 1; k < 10; ++k) {
    SCOPED_TRACE(k);
    std::unique_ptr<CpuHog> hog;
    if (k % 2 == 1) hog = std::make_unique<CpuHog>();
    const TracedRun run = traced_run(build);
    EXPECT_EQ(run.result.rc, first.result.rc);
    EXPECT_EQ(run.result.objective, first.result.objective);
    EXPECT_EQ(run.result.x, first.result.x);
    EXPECT_EQ(run.result.nodes, first.result.nodes);
    EXPECT_EQ(run.solves, first.solves);
    EXPECT_EQ(run.bound, first.bound);
    EXPECT_EQ(tree_table(run.result.output), tree_table(first.result.output));
    EXPECT_EQ(run.trace, first.trace);
  }
}

TEST(NlpbbDeterminism, MultiKnapsackTenRunsOnFourThreads) {
  expect_ten_equal_runs([](ZV_context *zc) {
    zvtest::buildMultiKnapsack(zc, 30, 3);
    return zvtest::KnownMipModel{};
  });
}

TEST(NlpbbDeterminism, ConvexMinlpTenRunsOnFourThreads) {
  expect_ten_equal_runs([](ZV_context *zc) { return zvtest::buildConvexMinlp6009759(zc); });
}

}  // namespace

namespace {

// flugpl with the default presolve, whose fixed variables
// leave the rows it propagates again: one worker and four reach the optimum.
TEST(NlpbbSolve, FlugplWithDefaultsReachesItsOptimumOnAnyThreadCount) {
  const zvtest::ScratchDir dir;
  const std::string mps = dir.path("flugpl.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/flugpl.mps.gz", mps));
  Outcome results[2];
  for (const int k : {0, 1}) {
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_load_mps_file(zc.get(), mps.c_str()), 0);
    results[k] = solve(zc.get(), k == 0 ? 1 : 4);
    ASSERT_EQ(results[k].rc, 0) << results[k].output;
    EXPECT_NEAR(results[k].objective, 1201500.0, 1e-3);
  }
}

}  // namespace

namespace {

// The tree lines at mip_outlevel 1 (no time column) are the same on two
// runs of a thread count; one, two and four threads reach the same optimum.
// One thread runs the tasks one by one, each seeing all results before it,
// so its tree is the smallest.
TEST(NlpbbDeterminism, ProgressLinesAreTheSameOnTwoRunsOfAThreadCount) {
  const int thread_counts[3] = {1, 2, 4};
  Outcome first[3];
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(thread_counts[k]);
    Outcome runs[2];
    for (Outcome &r : runs) {
      zvtest::ContextFixture zc;
      zvtest::buildMultiKnapsack(zc.get(), 30, 3);
      searchtest::switch_search_helpers_off(zc.get());  // a tree of some hundred nodes
      set_int(zc.get(), "mip_outlevel", 1);
      set_int(zc.get(), "mip_outinterval", 10);
      r = solve(zc.get(), thread_counts[k]);
      ASSERT_EQ(r.rc, 0) << r.output;
    }
    const std::string table = tree_table(runs[0].output);
    EXPECT_GT(std::count(table.begin(), table.end(), '\n'), 10) << table;
    EXPECT_EQ(runs[1].nodes, runs[0].nodes);
    EXPECT_EQ(runs[1].x, runs[0].x);
    EXPECT_EQ(tree_table(runs[1].output), table);
    first[k] = runs[0];
  }
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(first[k].objective, first[0].objective) << thread_counts[k];
    EXPECT_LE(first[0].nodes, first[k].nodes) << thread_counts[k];
  }
}

}  // namespace
