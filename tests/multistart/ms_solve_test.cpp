// The parallel multistart through the C interface: best minima of models
// with several local minima, one report row per solve, the same best point
// with any thread count, and the same rows, code and trace under any OpenMP
// team size and on every run of a thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <string>
#include <vector>

#include "bnblib/harness/trace_files.h"
#include "multistart/ms_run_fixture.h"
#include "support/hs071_model.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

constexpr double kObjectiveTolerance = 1e-7;
constexpr double kPointTolerance = 1e-6;

struct RunResult {
  int code = 0;
  double objective = 0.0;
  std::vector<double> x;
  std::vector<std::string> rows;
  std::string text;
};

// Builds the model on a fresh context, applies the options and solves.
template <typename Setup>
RunResult solve(void (*build)(ZV_context *, mstest::HostWatch *), Setup setup) {
  zvtest::ContextFixture zc;
  mstest::HostWatch watch;
  build(zc.get(), &watch);
  setup(zc.get());
  zvtest::OutputCapture out(zc.get());
  RunResult r;
  r.code = ZV_solve(zc.get());
  r.objective = mstest::objective(zc.get());
  r.x = mstest::primal_values(zc.get());
  r.text = out.text();
  r.rows = mstest::report_rows(r.text);
  return r;
}

void start_at_one(ZV_context *zc) {
  const double one = 1.0;
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, &one), 0);
}

TEST(MultistartSolve, PlainSolveOfTheWellEndsInTheShallowBasin) {
  const RunResult r = solve(mstest::build_well, start_at_one);
  EXPECT_EQ(r.code, 0);
  EXPECT_NEAR(r.objective, 0.2941464810, kObjectiveTolerance);
  EXPECT_NEAR(r.x[0], 0.9601495555, kPointTolerance);
  EXPECT_TRUE(r.rows.empty());
}

TEST(MultistartSolve, TwentySolvesFindTheGlobalMinimaWithOneAndFourThreads) {
  struct Case {
    void (*build)(ZV_context *, mstest::HostWatch *);
    double objective;
    std::vector<double> point;  // empty: not checked (the camel has two global minima)
  } cases[] = {
      {mstest::build_well, -0.3054284837, {-1.0355787141}},
      {mstest::build_camel, -1.0316284535, {}},
  };
  for (const Case &c : cases) {
    std::vector<double> first_point;
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      const RunResult r = solve(c.build, [threads](ZV_context *zc) {
        if (zc->app_n == 1) start_at_one(zc);
        mstest::set_multistart(zc, 20, ZV_MSTERMINATE_MAXSOLVES, threads);
      });
      EXPECT_EQ(r.code, 0);
      EXPECT_NEAR(r.objective, c.objective, kObjectiveTolerance);
      for (std::size_t j = 0; j < c.point.size(); ++j) EXPECT_NEAR(r.x[j], c.point[j], kPointTolerance);
      EXPECT_EQ(r.rows.size(), 20u);
      if (first_point.empty()) {
        first_point = r.x;
      } else {
        for (std::size_t j = 0; j < r.x.size(); ++j) EXPECT_NEAR(r.x[j], first_point[j], kPointTolerance);
      }
      EXPECT_NE(r.text.find(threads == 1 ? "Zorvan multistart will run with 1 thread."
                                         : "Zorvan parallel multistart will run with 4 threads."),
                std::string::npos);
    }
  }
}

TEST(MultistartSolve, SameRowsCodePointAndTraceUnderAnyTeamSize) {
  zvtest::ScratchDir dir;
  struct Run {
    RunResult result;
    std::vector<std::string> trace;
  };
  std::vector<Run> runs;
  const int saved = omp_get_max_threads();
  for (const int team : {1, 2, 8, 1, 2}) {
    omp_set_num_threads(team);
    Run run;
    run.result = solve(mstest::build_camel, [&dir](ZV_context *zc) {
      mstest::set_multistart(zc, 0, ZV_MSTERMINATE_RULEBASED, 4);
      ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MIP_DEBUG, 1), 0);
      ASSERT_EQ(ZV_set_char_param(zc, ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
    });
    run.trace = bnbtest::timing_free_task_rows(dir.path("zdbg_mip_gantt"));
    runs.push_back(run);
  }
  omp_set_num_threads(saved);
  const Run &first = runs.front();
  ASSERT_FALSE(first.result.rows.empty());
  ASSERT_FALSE(first.trace.empty());
  for (const Run &run : runs) {
    EXPECT_EQ(run.result.code, first.result.code);
    ASSERT_EQ(run.result.rows.size(), first.result.rows.size());
    for (std::size_t i = 0; i < run.result.rows.size(); ++i)
      EXPECT_EQ(mstest::timing_free(run.result.rows[i]), mstest::timing_free(first.result.rows[i]));
    ASSERT_EQ(run.result.x.size(), first.result.x.size());
    EXPECT_EQ(std::memcmp(run.result.x.data(), first.result.x.data(), run.result.x.size() * sizeof(double)), 0);
    EXPECT_EQ(run.trace, first.trace);
  }
}

// A hundred solves of HS071 on four threads, where passes install the best
// point into the user's context while solves start: two runs give the same
// rows, code and point.
TEST(MultistartSolve, Hs071HundredSolvesRepeatOnFourThreads) {
  std::vector<RunResult> runs;
  for (int k = 0; k < 2; ++k) {
    zvtest::ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    mstest::set_multistart(zc.get(), 100, ZV_MSTERMINATE_MAXSOLVES, 4);
    zvtest::OutputCapture out(zc.get());
    RunResult r;
    r.code = ZV_solve(zc.get());
    r.objective = mstest::objective(zc.get());
    r.x = mstest::primal_values(zc.get());
    r.rows = mstest::report_rows(out.text());
    runs.push_back(r);
  }
  EXPECT_EQ(runs[0].code, 0);
  EXPECT_NEAR(runs[0].objective, 17.0140173, 1e-5);
  ASSERT_EQ(runs[0].rows.size(), 100u);
  EXPECT_EQ(runs[1].code, runs[0].code);
  ASSERT_EQ(runs[1].rows.size(), runs[0].rows.size());
  for (std::size_t i = 0; i < runs[0].rows.size(); ++i)
    EXPECT_EQ(mstest::timing_free(runs[1].rows[i]), mstest::timing_free(runs[0].rows[i]));
  EXPECT_EQ(runs[1].x, runs[0].x);
}

}  // namespace
