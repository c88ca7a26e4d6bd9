// Repair, local branching, mutation and MPEC through ZV_solve: an infeasible
// MIP start is repaired (or pumped and searched around when it cannot be),
// a repaired one starts the improvement searches, MPEC solves M2's root
// again as a complementarity problem; the task trace shows each heuristic's
// best value and the runs repeat exactly for a thread count.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "minlp/heuristics/sub_mip_models.h"
#include "minlp/nodes/solved_node_fixture.h"
#include "search_models.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"

namespace {

using searchtest::set_option;

struct SearchRun {
  searchtest::SearchResult result;
  std::string trace;
};

// The trace rows of the heuristic (its NAME) or of the task (its TASK column).
std::vector<std::string> rows_where(const std::string &trace, bool (*keep)(const std::string &, const std::string &),
                                    const std::string &text) {
  std::istringstream in(trace);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);)
    if (keep(line, text)) rows.push_back(line);
  return rows;
}

std::vector<std::string> rows_named(const std::string &trace, const std::string &name) {
  return rows_where(
      trace, [](const std::string &line, const std::string &n) { return line.find("\"NAME\": \"" + n + "\"") != std::string::npos; },
      name);
}

std::vector<std::string> rows_of_task(const std::string &trace, const std::string &task) {
  return rows_where(
      trace, [](const std::string &line, const std::string &t) { return line.rfind(t + ";", 0) == 0; }, task);
}

bool shows_value(const std::string &row, const std::string &value) {
  return row.find("\"SOLUTION_VALUE\": \"" + value + "\"") != std::string::npos;
}

// "<label>   =  <calls> / ..." of the heuristics table; -1 without the row.
int calls_in_table(const std::string &output, const std::string &label) {
  const size_t at = output.find(label + " ");
  if (at == std::string::npos) return -1;
  const size_t equals = output.find("=  ", at);
  if (equals == std::string::npos) return -1;
  return std::atoi(output.c_str() + equals + 3);
}

enum class Model { M3, P1, P13b };

// M3 from x = 1, z = 0 (16 > 15.98); P1 from (1, 1, 1, 0) (25, over the
// capacity); P13(b): max y + x1, x1 + y <= 10, y in Z[0, 3], x1 binary,
// from y = 7, x1 = 1.
void load(ZV_context *zc, Model model) {
  if (model == Model::M3) {
    heuristictest::load_m3(zc);
    const double start[] = {1, 1, 1, 0};
    EXPECT_EQ(ZV_set_mip_var_primal_init_values_all(zc, start), 0);
  } else if (model == Model::P1) {
    heuristictest::load_p1(zc);
    const double start[] = {1, 1, 1, 0};
    EXPECT_EQ(ZV_set_mip_var_primal_init_values_all(zc, start), 0);
  } else {
    heuristictest::load_integer_beside_binary(zc, {1, 1}, 10.0, 3.0);
    const double start[] = {7, 1};
    EXPECT_EQ(ZV_set_mip_var_primal_init_values_all(zc, start), 0);
  }
}

SearchRun solve(Model model, int feaspump, int lns, int threads) {
  const bnbtest::OpenMpTeam team(threads);
  zvtest::ContextFixture zc;
  load(zc.get(), model);
  set_option(zc.get(), "mip_heuristic_feaspump", feaspump);
  set_option(zc.get(), "mip_heuristic_lns", lns);
  set_option(zc.get(), "mip_numthreads", threads);
  SearchRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  return r;
}

TEST(RepairSearch, ARepairedStartReoptimisesTheContinuousVariablesAndStartsTheImprovementSearches) {
  const SearchRun r = solve(Model::M3, 0, 12, 1);
  ASSERT_EQ(r.result.rc, 0) << r.result.output;
  EXPECT_NEAR(r.result.objective, 24.96, 1e-6);
  EXPECT_NE(r.result.output.find("    Feasible:           no, Zorvan will try to repair it\n"), std::string::npos);
  const std::vector<std::string> repair = rows_named(r.trace, "REPAIR");
  ASSERT_EQ(repair.size(), 1u) << r.trace;
  EXPECT_TRUE(shows_value(repair[0], "24.960000")) << repair[0];
  EXPECT_EQ(repair[0].find("RESTART_ID"), std::string::npos);
  EXPECT_EQ(calls_in_table(r.result.output, "Local Branching heuristic"), 1) << r.result.output;
  EXPECT_EQ(calls_in_table(r.result.output, "Mutation heuristic"), 1);
  EXPECT_EQ(rows_named(r.trace, "LOCAL_BRANCHING").size(), 1u);
  EXPECT_EQ(rows_named(r.trace, "MUTATION").size(), 1u);
}

// P1's start fixed is over the capacity: the repair finds nothing, its pump
// rounds both distance points (1, 5/7, 1, 0) back to the start, flips x2
// and reaches (1, 0, 1, 0); local branching around the start finds the
// optimum. Without the pump the infeasible start's 25 is no cutoff, so local
// branching still finds 21; with neither nothing follows the repair.
TEST(RepairSearch, AFailedRepairStartsThePumpAndLocalBranchingFromTheStart) {
  const struct {
    int feaspump, lns;
    bool pump, local;
  } cases[] = {{1, 4, true, true}, {0, 4, false, true}, {0, 0, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.feaspump * 10 + c.lns);
    const SearchRun r = solve(Model::P1, c.feaspump, c.lns, 1);
    ASSERT_EQ(r.result.rc, 0) << r.result.output;
    EXPECT_NEAR(r.result.objective, 21.0, 1e-9);
    const std::vector<std::string> repair = rows_named(r.trace, "REPAIR");
    ASSERT_EQ(repair.size(), 1u) << r.trace;
    EXPECT_TRUE(shows_value(repair[0], "-inf")) << repair[0];
    const std::vector<std::string> pump = rows_of_task(r.trace, "repair_feaspump");
    ASSERT_EQ(pump.size(), c.pump ? 1u : 0u) << r.trace;
    if (c.pump) {
      EXPECT_TRUE(shows_value(pump[0], "14.000000")) << pump[0];
      EXPECT_NE(pump[0].find("\"NUMBER_OF_ITERATIONS\": 2"), std::string::npos) << pump[0];
    }
    const std::vector<std::string> local = rows_of_task(r.trace, "repair_localbranching");
    ASSERT_EQ(local.size(), c.local ? 1u : 0u) << r.trace;
    if (c.local) {
      EXPECT_TRUE(shows_value(local[0], "21.000000")) << local[0];
    }
  }
}

// y = 7 lies beyond y's upper bound 3: the repair rounds inside the bounds.
TEST(RepairSearch, AStartBeyondABoundIsRepairedInsideIt) {
  const SearchRun r = solve(Model::P13b, 0, 0, 1);
  ASSERT_EQ(r.result.rc, 0) << r.result.output;
  EXPECT_NEAR(r.result.objective, 4.0, 1e-9);
  EXPECT_NEAR(r.result.x[0], 3.0, 1e-9);
  const std::vector<std::string> repair = rows_named(r.trace, "REPAIR");
  ASSERT_EQ(repair.size(), 1u) << r.trace;
  EXPECT_TRUE(shows_value(repair[0], "4.000000")) << repair[0];
}

TEST(RepairSearch, RunsRepeatExactlyForEachThreadCount) {
  for (const Model model : {Model::M3, Model::P1}) {
    SCOPED_TRACE(static_cast<int>(model));
    const SearchRun one = solve(model, 1, 12, 1);
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      const SearchRun first = solve(model, 1, 12, threads);
      const SearchRun again = solve(model, 1, 12, threads);
      EXPECT_EQ(again.result.objective, first.result.objective);
      EXPECT_EQ(again.result.x, first.result.x);
      EXPECT_EQ(again.result.nodes, first.result.nodes);
      EXPECT_EQ(again.trace, first.trace);
      EXPECT_EQ(first.result.objective, one.result.objective);
    }
  }
}

// M2 with its objective through an evaluation callback, without presolve
// (which would round the root to (1, 1)); its only integer point is what
// the root's MPEC solve reaches from (0.75, 1).
SearchRun solve_m2(const char *heuristic, int json) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackNearestAboveLine(zc.get(), 2.5);
  searchtest::switch_search_helpers_off(zc.get());
  set_option(zc.get(), "presolve", 0);
  set_option(zc.get(), heuristic, 1);
  set_option(zc.get(), "out_jsoninfo", json);
  const zvtest::ScratchDir dir;
  EXPECT_EQ(ZV_set_char_param_by_name(zc.get(), "out_jsonname", dir.path("report.json").c_str()), 0);
  SearchRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  if (json == 1) r.result.output = zvtest::readAll(dir.path("report.json"));
  return r;
}

// The search ended at M2's optimum with one trace row of the heuristic;
// that row ("" when there is not exactly one).
std::string only_row_at_optimum(const SearchRun &r, const char *name) {
  EXPECT_EQ(r.result.rc, 0);
  EXPECT_NEAR(r.result.objective, 0.82, 1e-6);
  const std::vector<std::string> rows = rows_named(r.trace, name);
  EXPECT_EQ(rows.size(), 1u) << r.trace;
  return rows.size() == 1 ? rows[0] : "";
}

TEST(MpecSearch, TheRootsComplementaritySolveFindsTheIntegerPoint) {
  const SearchRun r = solve_m2("mip_heuristic_mpec", 1);
  const std::string row = only_row_at_optimum(r, "MPEC");
  EXPECT_TRUE(shows_value(row, "0.820000")) << row;
  cJSON *info = cJSON_Parse(r.result.output.c_str());
  ASSERT_NE(info, nullptr) << r.result.output;
  const cJSON *runs =
      cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(info, "NLPBB"), "Heuristics"), "MPEC");
  EXPECT_EQ(cJSON_GetArraySize(runs), 1);
  cJSON_Delete(info);
}

// The root starts one MISQP task beside the search; the mixed-integer SQP
// method reaches the integer point too.
TEST(MisqpSearch, TheMisqpMethodBesideTheSearchFindsTheIntegerPoint) {
  const SearchRun r = solve_m2("mip_heuristic_misqp", 0);
  const std::string row = only_row_at_optimum(r, "MISQP");
  EXPECT_TRUE(shows_value(row, "0.820000")) << row;
  EXPECT_EQ(rows_of_task(r.trace, "initial_misqp").size(), 1u) << r.trace;
  EXPECT_EQ(calls_in_table(r.result.output, "MISQP heuristic"), 1) << r.result.output;
}

// p0033 (minimise, optimum 3089) with the pump, every dive, every
// neighbourhood search and rounding on four threads: every solution any
// heuristic publishes is feasible, so none is below the optimum.
TEST(ImprovementSearchOnP0033, EveryPublishedValueIsThatOfAFeasiblePoint) {
  const bnbtest::OpenMpTeam team(4);
  zvtest::ContextFixture zc;
  minlptest::load_miplib(zc.get(), "p0033");
  set_option(zc.get(), "mip_method", 1);
  set_option(zc.get(), "mip_heuristic_feaspump", 1);
  set_option(zc.get(), "mip_heuristic_diving", 31);
  set_option(zc.get(), "mip_heuristic_lns", 15);
  set_option(zc.get(), "mip_rounding", 4);
  set_option(zc.get(), "mip_numthreads", 4);
  std::string trace;
  const searchtest::SearchResult r = searchtest::solve_traced(zc.get(), trace);
  ASSERT_EQ(r.rc, 0) << r.output;
  EXPECT_NEAR(r.objective, 3089.0, 1e-6);
  const std::string key = "\"SOLUTION_VALUE\": \"";
  int rows = 0;
  for (size_t at = trace.find(key); at != std::string::npos; at = trace.find(key, at + 1), ++rows) {
    const char *value = trace.c_str() + at + key.size();
    EXPECT_GE(std::strtod(value, nullptr), 3089.0 - 1e-6) << std::string(value, 20);
  }
  EXPECT_GT(rows, 10);
}

}  // namespace
