// The older OpenMP multistart through the C interface, installed in the
// multistart runner slot: the number of solves, the double well's global
// minimum, the stop after failed start evaluations, deterministic runs with
// one and four threads, the host's process routine, the internal two-solve
// setting, the filter's rules on four threads, per-solve logs that cannot
// be opened and allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "context/clone.h"
#include "multistart/ms_run_fixture.h"
#include "multistart/multistart_fixtures.h"
#include "multistart/older/ms_run_state.h"
#include "solve/algorithm_registry.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kObjectiveTolerance = 1e-7;
constexpr int kOldMultistartSetting = 999;

// Calls on the host's context that a test watches, and their count when the
// run began (the solve's own evaluations come before it).
const std::atomic<int> *gWatchedCalls = nullptr;
int gCallsAtRunStart = 0;

int olderRunner(ZV_context *zc, const SolveCallArgs &) {
  // Taken on entry to the multistart, so that a test can subtract what came before it.
  if (gWatchedCalls != nullptr) gCallsAtRunStart = gWatchedCalls->load();
  return parallelMultiStart(zc);
}

// The older multistart in the runner slot for the test's lifetime.
class OlderMultistartTest : public ::testing::Test {
 protected:
  void SetUp() override { installRunner(RUNNER_MULTISTART, olderRunner); }
  void TearDown() override {
    installRunner(RUNNER_MULTISTART, nullptr);
    // The pointer refers to a log that is local to a test body, so it may not stay set for the
    // next test.
    gWatchedCalls = nullptr;
  }
};

// The values are kept as printed text, so comparing two runs compares what a user would see.
struct Row {
  int solve;
  int status;
  std::string values;  // objective and errors as printed
};

// The table rows: seven numbers (six for models with integer variables),
// the first three of them integers.
std::vector<Row> rows(const std::string &text) {
  std::vector<Row> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // Headings and messages drop out by their word count or by the letters in them. A row such as
    // "3 0 0 -3.0e-01 0.0 0.0 0.01" gives solve 3 and status 0. The second number is left out of
    // the result. A value printed as inf or nan contains letters, so its row would be skipped.
    if (words.size() < 6 || words.size() > 7) continue;
    const bool numeric = std::all_of(words.begin(), words.end(), [](const std::string &w) {
      return w.find_first_not_of("0123456789.e+-") == std::string::npos;
    });
    if (!numeric || words[0].find_first_not_of("0123456789") != std::string::npos) continue;
    out.push_back({std::stoi(words[0]), std::stoi(words[2]), words[3] + " " + words[4] + " " + words[5]});
  }
  return out;
}

std::vector<int> solveNumbers(const std::vector<Row> &r) {
  std::vector<int> numbers;
  for (const Row &x : r) numbers.push_back(x.solve);
  // Threads finish in varying order, so the numbers are sorted. Repeats are kept, and a comparison
  // with oneTo(n) finds a missing solve as well as a doubled one.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<int> oneTo(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i + 1;
  return v;
}

struct RunOutcome {
  int code = 0;
  double objective = 0.0;
  std::vector<double> x;
  std::vector<Row> rows;
  std::string text;
};

RunOutcome solve(ZV_context *zc) {
  zvtest::OutputCapture out(zc);
  RunOutcome r;
  r.code = ZV_solve(zc);
  r.objective = mstest::objective(zc);
  r.x = mstest::primal_values(zc);
  r.text = out.text();
  r.rows = rows(r.text);
  return r;
}

int sumOfSquares(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  // The dimension comes through the user pointer, so the caller's int must exist and keep its
  // value while the model is solved.
  const int n = *static_cast<int *>(user);
  double f = 0.0;
  for (int j = 0; j < n; ++j) f += (request->x[j] - 0.5) * (request->x[j] - 0.5);
  *result->obj = f;
  return 0;
}

int sumOfSquaresGrad(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  const int n = *static_cast<int *>(user);
  for (int j = 0; j < n; ++j) result->objGrad[j] = 2.0 * (request->x[j] - 0.5);
  return 0;
}

// sum (x_j - 0.5)^2 on [-1, 1]^n.
void buildSquares(ZV_context *zc, int *n) {
  ASSERT_EQ(ZV_add_vars(zc, *n, nullptr), 0);
  const std::vector<double> lo(static_cast<size_t>(*n), -1.0), up(static_cast<size_t>(*n), 1.0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, up.data()), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, sumOfSquares, &cb), 0);
  // -1 without an index list goes with a gradient routine that fills all n entries.
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, sumOfSquaresGrad), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, n), 0);
}

void startWellAtOne(ZV_context *zc) {
  // One double is enough because the well models have a single variable. From 1 the nearby minimum
  // is the shallower one, so reaching the deeper one takes other start points.
  const double one = 1.0;
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, &one), 0);
}

TEST_F(OlderMultistartTest, NumberOfSolvesFollowsTheModel) {
  for (int n : {4, 12}) {
    SCOPED_TRACE(n);
    zvtest::ContextFixture zc;
    buildSquares(zc.get(), &n);
    // A count of 0 leaves the number of solves to the solver: 40 for 4 variables, and 100 rather
    // than 120 for 12, so it does not simply grow by ten per variable.
    mstest::set_multistart(zc.get(), 0, ZV_MSTERMINATE_MAXSOLVES, 2);
    const RunOutcome r = solve(zc.get());
    const int expected = n == 4 ? 40 : 100;
    EXPECT_EQ(r.code, 0);
    // The chosen number is written back to the option, where 0 stood before.
    EXPECT_EQ(zc->options.ms_maxsolves, expected);
    EXPECT_EQ(solveNumbers(r.rows), oneTo(expected));
    EXPECT_NEAR(r.objective, 0.0, kObjectiveTolerance);
  }
  // A branch-and-bound sub-problem runs 8 solves.
  zvtest::ContextFixture parent;
  int n = 4;
  buildSquares(parent.get(), &n);
  ZV_context *node = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(node, nullptr);
  // The copy comes before set_multistart, which then has the last word on the clone's options.
  copyModelAndParams(parent.get(), node, 0, 0, 0);
  mstest::set_multistart(node, 0, ZV_MSTERMINATE_MAXSOLVES, 1);
  const RunOutcome r = solve(node);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(node->options.ms_maxsolves, 8);
  EXPECT_EQ(solveNumbers(r.rows), oneTo(8));
  ZV_free(&node);
}

TEST_F(OlderMultistartTest, DoubleWellReachesTheDeeperBasin) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    zvtest::ContextFixture zc;
    mstest::EvaluationLog log;
    mstest::build_double_well(zc.get(), &log);
    startWellAtOne(zc.get());
    mstest::set_multistart(zc.get(), 20, ZV_MSTERMINATE_MAXSOLVES, threads);
    // Without determinism the order of the solves may vary, so the checks below ask for the best
    // point and the set of solve numbers and not for a certain sequence.
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MSDETERMINISTIC, 0), 0);
    // Must be set before the solve, because olderRunner reads the counter when the multistart
    // begins.
    gWatchedCalls = &log.forbidden_calls;
    const RunOutcome r = solve(zc.get());
    // Start points are evaluated on the threads' clones, never on the host's context.
    EXPECT_EQ(log.forbidden_calls.load(), gCallsAtRunStart);
    EXPECT_GT(log.calls.load(), 20);
    EXPECT_EQ(r.code, 0);
    // The minimum on the left side. A run that stayed with the start point 1 would end near 0.2941
    // and fail here.
    EXPECT_NEAR(r.objective, -0.3054284837, kObjectiveTolerance);
    EXPECT_NEAR(r.x[0], -1.0355787141, 1e-6);
    EXPECT_EQ(solveNumbers(r.rows), oneTo(20));
    EXPECT_NE(r.text.find("Zorvan " + std::string(threads == 1 ? "multistart will run with 1 thread."
                                                                : "parallel multistart will run with 4 threads.")),
              std::string::npos);
  }
}

// Evaluations fail beyond 1.8; the start-point routine moves every
// generated point there.
int failingWell(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const double x = request->x[0];
  // The bound is 2.0, so 1.9 is a permitted point at which the evaluation still fails.
  if (x > 1.8) return -1;
  *result->obj = (x * x - 1.0) * (x * x - 1.0) + 0.3 * x;
  return 0;
}
int wellGrad(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const double x = request->x[0];
  result->objGrad[0] = 4.0 * x * (x * x - 1.0) + 0.3;
  return 0;
}
int moveBeyond(ZV_context_ptr, int solveId, double *x, double *, void *) {
  // Solve 1 keeps the user's start at 1, so the run has one good result before the failures begin.
  if (solveId > 1) x[0] = 1.9;
  return 0;
}

TEST_F(OlderMultistartTest, RepeatedStartEvaluationFailuresStopTheRun) {
  // Without determinism a failed point is drawn again; with it the solve
  // goes on from the failed point.
  for (const auto &[deterministic, solves] : {std::pair{0, 1u}, {1, 3u}}) {
    SCOPED_TRACE(deterministic);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 0, -2.0), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 0, 2.0), 0);
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, failingWell, &cb), 0);
    ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, -1, nullptr, 0, nullptr, nullptr, wellGrad), 0);
    startWellAtOne(zc.get());
    ASSERT_EQ(ZV_set_ms_initpt_callback(zc.get(), moveBeyond, nullptr), 0);
    mstest::set_multistart(zc.get(), 10, ZV_MSTERMINATE_MAXSOLVES, 1);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MSDETERMINISTIC, deterministic), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 2), 0);
    const RunOutcome r = solve(zc.get());
    EXPECT_NE(r.text.find("Multistart stopping, too many evaluation errors.\n"), std::string::npos) << r.text;
    EXPECT_EQ(r.rows.size(), solves);
    // On one thread the first row is the solve from 1, which converges.
    EXPECT_EQ(r.rows[0].status, 0);
    // An upper bound, as the first solve may end in either basin; 0.2941464810 is the value of the
    // shallower one.
    EXPECT_LE(r.objective, 0.2941464810 + kObjectiveTolerance);
  }
}

TEST_F(OlderMultistartTest, DeterministicRunsDoNotDependOnTheThreads) {
  std::vector<RunOutcome> runs;
  for (const int threads : {1, 4}) {
    zvtest::ContextFixture zc;
    mstest::HostWatch watch;
    mstest::build_camel(zc.get(), &watch);
    mstest::set_multistart(zc.get(), 24, ZV_MSTERMINATE_MAXSOLVES, threads);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MSDETERMINISTIC, 1), 0);
    runs.push_back(solve(zc.get()));
  }
  // Checked first, since two empty lists would also compare equal.
  ASSERT_EQ(runs[0].rows.size(), 24u);
  // Rows are ordered by solve number before the comparison, because four threads print them as
  // they finish.
  auto bySolve = [](std::vector<Row> r) {
    std::sort(r.begin(), r.end(), [](const Row &a, const Row &b) { return a.solve < b.solve; });
    std::vector<std::string> s;
    for (const Row &x : r) s.push_back(std::to_string(x.solve) + " " + std::to_string(x.status) + " " + x.values);
    return s;
  };
  EXPECT_EQ(bySolve(runs[0].rows), bySolve(runs[1].rows));
  // Compared without a tolerance. The point is checked as well as the objective, since equal
  // objectives do not prove that the same minimiser was chosen.
  EXPECT_EQ(runs[0].x, runs[1].x);
  EXPECT_EQ(runs[0].objective, runs[1].objective);
  EXPECT_NEAR(runs[0].objective, -1.0316284535, kObjectiveTolerance);
}

int processReturns(ZV_context_ptr, const double *, const double *, void *user) { return *static_cast<int *>(user); }

TEST_F(OlderMultistartTest, ProcessRoutineStopsOrFailsTheRun) {
  struct Case {
    int returned;
    int code;
    const char *line;
  } cases[] = {
      {-504, -504, "\nEXIT: User routine for ms_process_callback returned -504.\n"},
      {-7, -500, "\nERROR: User routine for ms_process_callback returned -7.\n       User's operation apparently failed.\n"},
  };
  // Not const, because the address of returned is handed over as a plain void pointer.
  for (Case &c : cases) {
    SCOPED_TRACE(c.returned);
    zvtest::ContextFixture zc;
    // The routine answers after the first solve, hence one row in both cases. -504 is passed on as
    // the run's code with an EXIT line, while the other negative value -7 becomes -500 with an
    // ERROR line.
    mstest::HostWatch watch;
    mstest::build_well(zc.get(), &watch);
    startWellAtOne(zc.get());
    mstest::set_multistart(zc.get(), 10, ZV_MSTERMINATE_MAXSOLVES, 1);
    ASSERT_EQ(ZV_set_ms_process_callback(zc.get(), processReturns, &c.returned), 0);
    const RunOutcome r = solve(zc.get());
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.text.find(c.line), std::string::npos) << r.text;
    EXPECT_EQ(r.rows.size(), 1u);
  }
}

TEST_F(OlderMultistartTest, InternalSettingEndsAfterTwoSolves) {
  zvtest::ContextFixture zc;
  mstest::HostWatch watch;
  mstest::build_well(zc.get(), &watch);
  startWellAtOne(zc.get());
  mstest::set_multistart(zc.get(), 10, ZV_MSTERMINATE_MAXSOLVES, 1);
  // With ten solves allowed, two rows show that this setting ends the run, and code 0 that it
  // counts as a normal end.
  ASSERT_EQ(ZVL_set_int_param(zc.get(), kOldMultistartSetting, 1), 0);
  const RunOutcome r = solve(zc.get());
  EXPECT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.code, 0);
}

TEST_F(OlderMultistartTest, FilterRulesOnFourThreadsRecordEverySolveOnce) {
  // Both values go through the filter while four threads share its records.
  for (const int cluster : {2, 3}) {
    SCOPED_TRACE(cluster);
    zvtest::ContextFixture zc;
    mstest::HostWatch watch;
    mstest::build_camel(zc.get(), &watch);
    mstest::set_multistart(zc.get(), 40, ZV_MSTERMINATE_MAXSOLVES, 4);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MS_INITPT_CLUSTER, cluster), 0);
    // Skipped points are drawn again while other threads record and train.
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MSDETERMINISTIC, 0), 0);
    zvtest::ScratchDir dir;
    ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
    const RunOutcome r = solve(zc.get());
    // Clustering keeps as many points as there are solves.
    EXPECT_NE(zvtest::readAll(dir.path("zorvan_mspoints.log")).find("// Next feasible point."), std::string::npos);
    EXPECT_EQ(r.code, 0);
    // A record lost or taken twice between the threads would show as a missing or repeated number.
    EXPECT_EQ(solveNumbers(r.rows), oneTo(40));
    EXPECT_NEAR(r.objective, -1.0316284535, kObjectiveTolerance);
  }
}

TEST_F(OlderMultistartTest, UnopenableSolveLogIsNamed) {
  zvtest::ContextFixture zc;
  mstest::HostWatch watch;
  mstest::build_well(zc.get(), &watch);
  startWellAtOne(zc.get());
  mstest::set_multistart(zc.get(), 3, ZV_MSTERMINATE_MAXSOLVES, 1);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MS_OUTSUB, 1), 0);
  // The directory does not exist, so opening fails. The name in the message shows how it is built:
  // the solve number goes before the extension, sub.log to sub_1.log.
  ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "/nonexistent_zv_dir/sub.log"), 0);
  const RunOutcome r = solve(zc.get());
  EXPECT_NE(r.text.find("*** Could not open '/nonexistent_zv_dir/sub_1.log' for output.\n"), std::string::npos)
      << r.text;
  EXPECT_EQ(r.rows.size(), 3u);
  // The failure switches the per-solve logs off, and the run still completes its three solves.
  EXPECT_EQ(zc->options.ms_outsub, 0);
}

TEST_F(OlderMultistartTest, AllocationFailuresEndTheRunWithACode) {
  std::set<int> codes;
  // A run of this model makes about 1500 allocations; the sweep covers the
  // run state, the clones, the solves and the result.
  for (long allowed = 900; allowed <= 2400; allowed += 30) {
    SCOPED_TRACE(allowed);
    zvtest::ContextFixture zc;
    mstest::HostWatch watch;
    mstest::build_well(zc.get(), &watch);
    startWellAtOne(zc.get());
    mstest::set_multistart(zc.get(), 4, ZV_MSTERMINATE_MAXSOLVES, 2);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 0), 0);
    int code = 0;
    {
      // The limit ends with this block, so the checks and the clean-up after it can allocate
      // again.
      zvtest::ForcedAllocationFailure failure(allowed);
      code = ZV_solve(zc.get());
    }
    EXPECT_TRUE(code == 0 || code == -503 || code == -600) << code;
    codes.insert(code);
    // An error path that left without unlocking would block the next user of the context.
    EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  }
  EXPECT_EQ(codes.count(-503), 1u);
  // Together with the line above this shows that the sweep reached both sides: runs that failed
  // for lack of memory and runs that had enough. If the number of allocations moved out of the
  // range, one of the two would fail. -600 is accepted but not required.
  EXPECT_EQ(codes.count(0), 1u);
}

}  // namespace
