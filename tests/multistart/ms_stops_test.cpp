// How a multistart run ends and what it prints: the host routines' stop
// requests, the ms_terminate rules, the time limit (also of a multistart run
// on a sub-problem clone), the serialised host routines, the report options,
// the per-solve logs and the trace event lines.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "bnblib/harness/trace_files.h"
#include "context/clone.h"
#include "multistart/ms_run_fixture.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using mstest::HostWatch;

// What one run leaves for the checks: the solver's return code, the captured output and the number
// of report rows found in it.
struct Outcome {
  int code = 0;
  std::size_t rows = 0;
  std::string text;
};

// The well from 1 with maxsolves solves on threads, after extra options.
template <typename Setup>
Outcome run_well(int maxsolves, int terminate, int threads, Setup setup, HostWatch *watch = nullptr) {
  zvtest::ContextFixture zc;
  HostWatch own;
  // A caller that wants the counters after the run passes its own watch; otherwise the local one
  // serves this run alone.
  HostWatch *w = watch != nullptr ? watch : &own;
  mstest::build_well(zc.get(), w);
  const double one = 1.0;
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc.get(), &one), 0);
  mstest::set_multistart(zc.get(), maxsolves, terminate, threads);
  // Setup runs after set_multistart, so an option it sets replaces the value set there. A failed
  // ASSERT inside a setup lambda leaves just that lambda, and the solve below still runs.
  setup(zc.get(), w);
  // Capturing starts after the setup, so the text holds what the solve prints.
  zvtest::OutputCapture out(zc.get());
  Outcome o;
  o.code = ZV_solve(zc.get());
  o.text = out.text();
  o.rows = mstest::report_rows(o.text).size();
  return o;
}

// The value to return travels through the user pointer, so one routine serves several cases.
int answer_of(void *user) { return *static_cast<int *>(user); }
// -504 from its third call on, after solves have been reported.
int late_stop_routine(ZV_context_ptr, const double *, const double *, void *user) {
  // Calls 1 and 2 return 0 and call 3 returns -504. The counter belongs to the caller and is not
  // reset here: a second run with the same counter would be stopped at its first call.
  return ++*static_cast<int *>(user) >= 3 ? -504 : 0;
}
int ms_routine(ZV_context_ptr, const double *, const double *, void *user) { return answer_of(user); }
// An interrupt (SIGINT) while the second solve starts.
int interrupting_initpt_routine(ZV_context_ptr, int solve, double *, double *, void *) {
  // raise runs the signal handler on this thread before it returns, and the routine then returns
  // 0, so the stop comes from the signal and not from the return value. With the default action
  // for SIGINT the test process would end here, so the solve must have its own handler in place.
  if (solve == 2) std::raise(SIGINT);
  return 0;
}
int initpt_routine(ZV_context_ptr, int solve, double *, double *, void *user) {
  // The request is made at one solve number; the other start points get 0 and go on.
  return solve == 1 ? answer_of(user) : 0;
}

// Six solves on one thread, so the solves come one after the other and exact row counts can be
// checked. The value 1 shows the difference between the routines: from the ms routine it lets all
// six solves run with code 0, from the start-point routine it ends the run with -504 after two
// rows.
TEST(MultistartStops, HostRoutinesAndRules) {
  // Static, because the setup lambdas are stored as plain function pointers: such a lambda cannot
  // capture, but it may name a static local.
  static int calls = 0, one = 1, seven = 7;
  struct Case {
    const char *name;
    int terminate;
    void (*setup)(ZV_context *);
    int code;
    std::size_t rows;  // 0: fewer than all
  } cases[] = {
      {"ms routine -504", 0, [](ZV_context *zc) { ZV_set_ms_callback(zc, late_stop_routine, &calls); }, -504, 0},
      {"ms routine 1", 0, [](ZV_context *zc) { ZV_set_ms_callback(zc, ms_routine, &one); }, 0, 6},
      {"start-point routine 1", 0, [](ZV_context *zc) { ZV_set_ms_initpt_callback(zc, initpt_routine, &one); },
       -504, 2},
      {"process routine 7", 0, [](ZV_context *zc) { ZV_set_ms_process_callback(zc, ms_routine, &seven); }, -504, 1},
      {"interrupt", 0, [](ZV_context *zc) { ZV_set_ms_initpt_callback(zc, interrupting_initpt_routine, nullptr); },
       -504, 0},
      {"terminate any", 3, [](ZV_context *) {}, 0, 1},
      {"terminate optimal", 1, [](ZV_context *) {}, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run_well(6, c.terminate, 1, [&c](ZV_context *zc, HostWatch *) { c.setup(zc); });
    EXPECT_EQ(o.code, c.code);
    // A count of 0 in the table stands for a stop whose exact place is not fixed by the test:
    // between one and five of the six rows must be there.
    if (c.rows > 0) {
      EXPECT_EQ(o.rows, c.rows);
    } else {
      EXPECT_GE(o.rows, 1u);
      EXPECT_LT(o.rows, 6u);
    }
  }
}

TEST(MultistartStops, TimeLimitEndsTheRunBeforeAllSolves) {
  // One thread and four, since the limit has to end a sequential run as well as solves that are
  // under way side by side.
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    zvtest::ContextFixture zc;
    HostWatch watch;
    // A sleep of 20000 microseconds is 0.02 s, so ten of them in a row fill the limit of 0.2 s set
    // below. This keeps the limit, and not the count of 20, the first to end the run.
    watch.sleep_microseconds = 20000;
    mstest::build_rosenbrock(zc.get(), &watch);
    mstest::set_multistart(zc.get(), 20, ZV_MSTERMINATE_MAXSOLVES, threads);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MSMAXTIMEREAL, 0.2), 0);
    zvtest::OutputCapture out(zc.get());
    const int code = ZV_solve(zc.get());
    const std::size_t rows = mstest::report_rows(out.text()).size();
    EXPECT_LT(rows, 20u);
    // The status of the best solve (converged, or cut short by the limit),
    // -1 when none ended before the limit.
    if (rows == 0) {
      EXPECT_EQ(code, -1);
    } else {
      // Which solve is the best when time runs out depends on the timing, so three codes are
      // accepted here.
      EXPECT_TRUE(code == 0 || code == -401 || code == -411) << code;
    }
  }
}

// After the time limit the run returns the status of its best solve (every
// solve stops at its iteration limit here), and -1 when no solve ran.
TEST(MultistartStops, TimeLimitReturnsTheBestSolvesStatus) {
  struct Case {
    double limit;
    int expected;
  };
  // With 0.5 s some solves end and their common status -400 comes back; with a limit of 0 the run
  // is over before a solve reports, which leaves -1 and no rows.
  for (const Case c : {Case{0.5, -400}, Case{0.0, -1}}) {
    SCOPED_TRACE(c.limit);
    zvtest::ContextFixture zc;
    HostWatch watch;
    mstest::build_camel(zc.get(), &watch);
    mstest::set_multistart(zc.get(), 1000, ZV_MSTERMINATE_MAXSOLVES, 2);
    // One iteration gives the solves the same status, so the expected code does not depend on
    // which of them is the best or on how many ended.
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 1), 0);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MSMAXTIMEREAL, c.limit), 0);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_solve(zc.get()), c.expected) << out.text();
    const std::size_t rows = mstest::report_rows(out.text()).size();
    // The count of 1000 has to be more than two threads can finish within the limit, or the run
    // would end by its count and this check would fail.
    EXPECT_LT(rows, 1000u);
    if (c.expected == -1) {
      EXPECT_EQ(rows, 0u);
    }
  }
}

TEST(MultistartStops, SerialisedHostRoutinesNeverOverlap) {
  HostWatch watch;
  // The short sleep keeps a thread inside the host routine long enough for a second one to meet it
  // there if the calls were not serialised.
  watch.sleep_microseconds = 200;
  // With 0 as its answer the start-point routine asks for no stop, so all 12 solves have to
  // appear. Static for the same reason as above: the lambda captures nothing.
  static int zero = 0;
  const Outcome o = run_well(
      12, ZV_MSTERMINATE_MAXSOLVES, 4,
      [](ZV_context *zc, HostWatch *) {
        // This option is what asks for serialised calls; the four threads stay in use.
        ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_CONCURRENT_EVALS, 0), 0);
        ZV_set_ms_initpt_callback(zc, initpt_routine, &zero);
      },
      &watch);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.rows, 12u);
  // More calls than solves shows that the evaluations did pass through the watch. Without this the
  // next check could hold merely because nothing was counted.
  EXPECT_GT(watch.calls.load(), 12);
  // A high-water mark of threads inside at one time: 1 means that no two calls overlapped, 0 would
  // mean that none was seen.
  EXPECT_EQ(watch.most_inside.load(), 1);
}

// The first run ends early by its terminate rule. A stop request left behind in the context would
// show in the second run as another code or objective, and in the plain solve at the end as a code
// other than 0.
TEST(MultistartStops, LaterSolvesOfTheContextAreNotStopped) {
  zvtest::ContextFixture zc;
  HostWatch watch;
  mstest::build_camel(zc.get(), &watch);
  mstest::set_multistart(zc.get(), 8, ZV_MSTERMINATE_ANY, 2);
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP), 0);
  const int first = ZV_solve(zc.get());
  const double f = mstest::objective(zc.get());
  EXPECT_EQ(ZV_solve(zc.get()), first);
  // Compared without a tolerance: the repeated run has to give the same number to the last bit.
  EXPECT_EQ(mstest::objective(zc.get()), f);
  // With multistart off the same context must still solve normally, so the stop may not outlast
  // the multistart either.
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MULTISTART, 0), 0);
  EXPECT_EQ(ZV_solve(zc.get()), 0);
}

// A multistart run on a sub-problem clone times itself, not the host's
// context whose multistart clock never ran.
TEST(MultistartStops, RunOnACloneKeepsItsOwnClock) {
  // The huge limit must let all ten solves finish, which fails if elapsed time is measured from a
  // clock that was never started. The short limit must still cut the run off, which fails if no
  // time is seen to pass.
  for (const double limit : {1e8, 0.2}) {
    SCOPED_TRACE(limit);
    zvtest::ContextFixture user;
    HostWatch watch;
    // The sleeps are needed just for the short limit, where 20 ms each use up 0.2 s after ten in a
    // row; the long case runs without them.
    watch.sleep_microseconds = limit < 1.0 ? 20000 : 0;
    mstest::build_rosenbrock(user.get(), &watch);
    ZV_context *clone = cloneSolverInstance(user.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(copyModelAndParams(user.get(), clone, 0, 0, 0), 0);
    // Set on the clone after the copy, so that the options copied from the user's context cannot
    // replace them.
    mstest::set_multistart(clone, 10, ZV_MSTERMINATE_MAXSOLVES, 2);
    ASSERT_EQ(ZV_set_double_param(clone, ZV_PARAM_MSMAXTIMEREAL, limit), 0);
    int code = 0;
    std::size_t rows = 0;
    {
      // The inner block ends the capture before the clone it is attached to is freed.
      zvtest::OutputCapture out(clone);
      code = ZV_solve(clone);
      rows = mstest::report_rows(out.text()).size();
    }
    if (limit > 1.0) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(rows, 10u);
    } else {
      // The conditional covers the whole rest of the expression: without rows the code must be -1,
      // with rows it must be one of the three codes after the colon.
      EXPECT_TRUE(rows == 0 ? code == -1 : code == 0 || code == -401 || code == -411) << code;
      EXPECT_LT(rows, 10u);
    }
    // The clone is held by a plain pointer and is freed by hand, while the context it was made
    // from still exists.
    ZV_free(&clone);
  }
}

TEST(MultistartOutput, RowsOnlyAtMipOutlevelOneToThreeAndNoColourInTheRoutine) {
  // Level 1 lies inside the range that prints rows; 0 and 4 are the values just outside it. The
  // table heading and the list of return codes are expected at all three.
  for (const int level : {0, 1, 4}) {
    SCOPED_TRACE(level);
    const Outcome o = run_well(3, ZV_MSTERMINATE_MAXSOLVES, 2, [level](ZV_context *zc, HostWatch *) {
      ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MIP_OUTLEVEL, level), 0);
    });
    EXPECT_EQ(o.rows, level == 1 ? 3u : 0u);
    EXPECT_NE(o.text.find(" Solve #  ThreadID  Status"), std::string::npos);
    EXPECT_NE(o.text.find("Return codes description"), std::string::npos);
    // The escape character starts a terminal colour sequence, so its absence shows that the
    // captured text is plain.
    EXPECT_EQ(o.text.find('\x1b'), std::string::npos);
  }
}

TEST(MultistartOutput, OneLogPerSolveUnderOutdir) {
  zvtest::ScratchDir dir;
  // The outcome is dropped on purpose: this test looks at the files the run leaves in the scratch
  // directory.
  run_well(3, ZV_MSTERMINATE_MAXSOLVES, 2, [&dir](ZV_context *zc, HostWatch *) {
    ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MS_OUTSUB, 1), 0);
    ASSERT_EQ(ZV_set_char_param(zc, ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  });
  for (const char *name : {"zorvan_ms_0.log", "zorvan_ms_1.log", "zorvan_ms_2.log"})
    EXPECT_FALSE(zvtest::readAll(dir.path(name)).empty()) << name;
  // Three solves are numbered 0 to 2 in the file names, so a file with number 3 would mean an
  // extra solve or a numbering from 1.
  EXPECT_FALSE(std::ifstream(dir.path("zorvan_ms_3.log")).good());
}

// The objective (x - 1)^2 - 2 has its minimum -2 at x = 1, which is also the start point of the
// test. The value in the trace line is therefore known beforehand: (1 - 1)^2 - 2 = -2, printed as
// -2.000000.
int shifted_fc(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  *result->obj = (request->x[0] - 1.0) * (request->x[0] - 1.0) - 2.0;
  return 0;
}
int shifted_ga(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  // Zero at the start point x = 1, so a solve from there begins at the minimum.
  result->objGrad[0] = 2.0 * (request->x[0] - 1.0);
  return 0;
}

TEST(MultistartOutput, TraceCarriesTheEventLinesOfTheTasks) {
  zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 0, -5.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 0, 5.0), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, shifted_fc, &cb), 0);
  const int variable = 0;
  ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, 1, &variable, 0, nullptr, nullptr, shifted_ga), 0);
  const double one = 1.0;
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), &one), 0);
  mstest::set_multistart(zc.get(), 2, ZV_MSTERMINATE_MAXSOLVES, 2);
  zvtest::OutputCapture out(zc.get());
  // Both options are set before the solve, as the trace is written during the run and into the
  // output directory.
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_DEBUG, 1), 0);
  ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0);
  const std::vector<bnbtest::TraceRow> rows = bnbtest::read_trace_file(dir.path("zdbg_mip_gantt_tasks.csv"));
  ASSERT_EQ(rows.size(), 4u);  // header, root, two solves
  EXPECT_EQ(rows[1].front(), "initial");
  EXPECT_EQ(rows[1].back(), "{\"TYPE\": \"INITIAL\"}");
  EXPECT_EQ(rows[2].front(), "multi_start_0");
  // The first and last fields of a row carry the task name and its event record; the fields
  // between them are not compared.
  EXPECT_EQ(rows[2].back(),
            "{\"SOLUTION_VALUE\": \"-2.000000\", \"TYPE\": \"MULTI_START_EVALUATION\", \"MULTI_START_SOLVE_ID\": 0}");
}

}  // namespace

namespace {

// The well has two local minima: once each has been found often enough the
// rule-based stop ends the run early and the final report says why.
TEST(MultistartStops, RuleBasedStopEndsEarlyWithItsHint) {
  const Outcome o = run_well(100, ZV_MSTERMINATE_RULEBASED, 4, [](ZV_context *, HostWatch *) {});
  EXPECT_EQ(o.code, 0);
  // Two finds could at most show each basin once; the rule needs repeats before it may stop, so
  // more than two rows are expected.
  EXPECT_GT(o.rows, 2u);
  EXPECT_LT(o.rows, 100u);
  EXPECT_NE(o.text.find("HINT: Multi-start stopped because of a low estimated probability of finding"),
            std::string::npos);
  // The counterpart with the same model and count but without the rule: all 100 solves run and the
  // hint is absent, which ties the hint to the rule.
  const Outcome all = run_well(100, ZV_MSTERMINATE_MAXSOLVES, 4, [](ZV_context *, HostWatch *) {});
  EXPECT_EQ(all.rows, 100u);
  EXPECT_EQ(all.text.find("HINT: Multi-start stopped"), std::string::npos);
}

}  // namespace
