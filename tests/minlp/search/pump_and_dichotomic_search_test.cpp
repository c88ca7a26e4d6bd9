// The feasibility pump and dichotomic rounding through ZV_solve, with the
// other search helpers off: their incumbents, their rows of the task trace,
// the pump's JSON record, and the same search at one and four threads.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "search_models.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"

namespace {

using searchtest::set_option;

// The trace rows whose event line names the heuristic.
std::vector<std::string> rows_named(const std::string &trace, const std::string &name) {
  std::vector<std::string> rows;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.find("\"NAME\": \"" + name + "\"") != std::string::npos) rows.push_back(line);
  return rows;
}

struct Traced {
  searchtest::SearchResult result;
  std::string trace;
};

Traced solve_traced(ZV_context *zc, int threads) {
  set_option(zc, "mip_numthreads", threads);
  Traced t;
  t.result = searchtest::solve_traced(zc, t.trace);
  EXPECT_EQ(t.result.rc, 0) << t.result.output;
  return t;
}

// M1 (or M2) with the pump on. Without presolve the root relaxation is the
// continuous optimum (0.26, 0.98) (M2: (0.75, 1)); presolve would round the
// deduced bound x0 >= 0.25 of the integer variable up to 1.
void load_pump_model(ZV_context *zc, double rhs) {
  zvtest::buildBinaryNearestAboveLine(zc, rhs);
  searchtest::switch_search_helpers_off(zc);
  set_option(zc, "presolve", 0);
  set_option(zc, "mip_heuristic_feaspump", 1);
}

// P11 with dichotomic rounding (mip_rounding 3).
void load_dichotomic_model(ZV_context *zc) {
  zvtest::buildP11(zc);
  searchtest::switch_search_helpers_off(zc);
  set_option(zc, "mip_rounding", 3);
}

// M1's pump needs two passes; M2's rounding is feasible at once.
TEST(PumpSearch, TheRootPumpFindsTheOptimum) {
  struct Case {
    double rhs;
    const char *iterations;
  };
  for (const Case c : {Case{1.5, "2"}, Case{2.5, "0"}}) {
    SCOPED_TRACE(c.rhs);
    zvtest::ContextFixture zc;
    load_pump_model(zc.get(), c.rhs);
    const Traced t = solve_traced(zc.get(), 1);
    EXPECT_NEAR(t.result.objective, 0.82, 1e-7);
    const std::vector<std::string> rows = rows_named(t.trace, "FEASIBILITY_PUMP");
    ASSERT_EQ(rows.size(), 1u) << t.trace;
    EXPECT_NE(rows[0].find("\"SOLUTION_VALUE\": \"0.820000\""), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find(std::string("\"NUMBER_OF_ITERATIONS\": ") + c.iterations + "}"), std::string::npos)
        << rows[0];
  }
}

// One FeasibilityPump object per pump run in the report.
TEST(PumpSearch, TheReportHoldsThePumpsRecord) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  load_pump_model(zc.get(), 1.5);
  set_option(zc.get(), "mip_numthreads", 1);  // mip_numthreads 0 runs as many workers as processors (up to 8)
  set_option(zc.get(), "out_jsoninfo", 1);
  const std::string path = dir.path("report.json");
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "out_jsonname", path.c_str()), 0);
  ASSERT_EQ(searchtest::solve(zc.get()).rc, 0);
  cJSON *report = cJSON_Parse(zvtest::readAll(path).c_str());
  ASSERT_NE(report, nullptr);
  cJSON *runs = cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(report, "NLPBB"), "Heuristics"),
                                    "FeasibilityPump");
  ASSERT_EQ(cJSON_GetArraySize(runs), 1);
  cJSON *record = cJSON_GetArrayItem(runs, 0);
  EXPECT_EQ(cJSON_GetObjectItem(record, "NumberOfIterations")->valuedouble, 2.0);
  EXPECT_EQ(cJSON_GetObjectItem(record, "HasImprovedBestSolution")->valuedouble, 1.0);
  cJSON_Delete(report);
}

// A model with general integers: the pump never reports a value below the
// optimum 1201500 of flugpl, and the search ends there. With the default
// presolve, whose fixed variables leave the rows' cached activities, and
// without it.
TEST(PumpSearch, FlugplWithThePumpEndsAtItsOptimum) {
  const zvtest::ScratchDir dir;
  const std::string mps = dir.path("flugpl.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/flugpl.mps.gz", mps));
  for (const int presolve : {1, 0}) {
    SCOPED_TRACE(presolve);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_load_mps_file(zc.get(), mps.c_str()), 0);
    set_option(zc.get(), "mip_method", 1);
    set_option(zc.get(), "mip_branchrule", 1);
    set_option(zc.get(), "mip_heuristic_feaspump", 1);
    set_option(zc.get(), "presolve", presolve);
    const Traced t = solve_traced(zc.get(), 4);
    EXPECT_EQ(t.result.rc, 0);
    EXPECT_NEAR(t.result.objective, 1201500.0, 1e-3);
    const std::vector<std::string> rows = rows_named(t.trace, "FEASIBILITY_PUMP");
    EXPECT_FALSE(rows.empty());
    for (const std::string &row : rows) {
      const auto at = row.find("\"SOLUTION_VALUE\": \"") + 19;
      const std::string value = row.substr(at, row.find('"', at) - at);
      if (value != "inf") {
        EXPECT_GE(std::stod(value), 1201500.0 - 1e-3) << row;
      }
    }
  }
}

// Presolve refuses P11's all-up rounding (3, 2): only the down task runs,
// and its rounding (2, 1) is the optimum.
TEST(DichotomicSearch, OnlyTheDownTaskRunsOnP11) {
  zvtest::ContextFixture zc;
  load_dichotomic_model(zc.get());
  const Traced t = solve_traced(zc.get(), 1);
  EXPECT_NEAR(t.result.objective, 0.65, 1e-7);
  EXPECT_TRUE(rows_named(t.trace, "DURD").empty());
  const std::vector<std::string> rows = rows_named(t.trace, "DDRD");
  ASSERT_EQ(rows.size(), 1u) << t.trace;
  EXPECT_NE(rows[0].find("\"SOLUTION_VALUE\": \"0.650000\""), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("dichotomic_down_rounding;"), std::string::npos) << rows[0];
}

// M1 with the pump and P11 with dichotomic rounding: the same trace in two
// runs at one thread and at four, and the same optimum at both counts.
TEST(HeuristicSearchDeterminism, SameTracesAtOneAndFourThreads) {
  const auto run = [](bool pump, int threads) {
    zvtest::ContextFixture zc;
    if (pump) {
      load_pump_model(zc.get(), 1.5);
    } else {
      load_dichotomic_model(zc.get());
    }
    return solve_traced(zc.get(), threads);
  };
  for (const bool pump : {true, false}) {
    SCOPED_TRACE(pump ? "pump" : "dichotomic");
    const Traced one = run(pump, 1);
    for (const int threads : {1, 4}) {
      const Traced a = run(pump, threads), b = run(pump, threads);
      EXPECT_EQ(a.trace, b.trace);
      EXPECT_EQ(a.result.nodes, b.result.nodes);
      EXPECT_EQ(a.result.x, one.result.x);
      EXPECT_EQ(a.result.objective, one.result.objective);
    }
  }
}

}  // namespace
