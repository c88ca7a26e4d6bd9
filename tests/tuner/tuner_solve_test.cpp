// The tuner through the C interface on HS071: the default run on one and
// four threads, the combinations it solves, the summed counts, the stop
// rules of tuner_terminate, the time limit, clones that cannot be made and
// a combination count that overflows.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "eval/run_limits.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "options/tuner_file.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/solve_results.h"
#include "support/test_support.h"
#include "tuner/tuner_run.h"
#include "zorvan.h"

namespace {

constexpr double kHs071Objective = 17.0140173;
const std::vector<double> kHs071Solution = {1.0, 4.7429994, 3.8211503, 1.3794082};
const std::vector<double> kHs071Start = {1.0, 5.0, 5.0, 1.0};
constexpr const char *kAllCompleted = "Tuner stopping, all solves have completed.\n";
constexpr const char *kTimeLimit = "Tuner stopping, reached time limit.\n";

using ClonePredicate = bool (*)(const ZV_context *clone);

// What the host routine does for the clones: count their evaluations, let
// one combination sleep once (to pass a time limit), or hold the clones of
// combinations 1 to 3 inside their interior-point runs until the run stops, with
// combination 0 waiting until the three are held.
struct Host {
  std::mutex mutex;
  std::condition_variable changed;
  int cloneEvals = 0;
  ClonePredicate sleepOn = nullptr;
  double sleepSeconds = 0.0;
  bool slept = false;
  bool holdOthers = false;
  std::map<const ZV_context *, int> evalsOf;
  int held = 0;
};

constexpr int kHeldClones = 3;
constexpr auto kHoldLimit = std::chrono::seconds(20);

bool combinationZero(const ZV_context *clone) {
  return clone->options.bar_murule == 1 && clone->options.linsolver == 2 && clone->options.nlp_algorithm == 1;
}

void hold(Host *host, std::unique_lock<std::mutex> &lock, const ZV_context *clone) {
  if (combinationZero(clone)) {
    host->changed.wait_for(lock, kHoldLimit, [host] { return host->held == kHeldClones; });
    return;
  }
  // Held once, at an evaluation inside the interior-point run.
  if (clone->barrierState == nullptr || ++host->evalsOf[clone] != 1) return;
  ++host->held;
  host->changed.notify_all();
  const ZV_context *parent = runOwner(clone->runControl);
  host->changed.wait_for(lock, kHoldLimit, [parent] { return runStopRequestedOf(parent); });
}

int hostFc(ZV_context_ptr zc, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *host = static_cast<Host *>(user);
  if (zc->isTunerRun != 0) {
    std::unique_lock<std::mutex> lock(host->mutex);
    ++host->cloneEvals;
    if (host->sleepOn != nullptr && host->sleepOn(zc) && !host->slept) {
      host->slept = true;
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::duration<double>(host->sleepSeconds));
    } else if (host->holdOthers) {
      hold(host, lock, zc);
    }
  }
  zvtest::hs071Values(rq->x, rs->obj, rs->c);
  return 0;
}

// The clones' codes at the end of their interior-point runs.
std::mutex codesMutex;
std::vector<int> cloneCodes;

void recordingBarrier(ZV_context *zc, int mode) {
  barrierSolveRun(zc, mode);
  if (zc->isTunerRun == 0) return;
  const std::lock_guard<std::mutex> lock(codesMutex);
  cloneCodes.push_back(zc->returnCode);
}

class Tuner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_set_puts_callback(zc.get(), &Tuner::collect, this), 0);
    zvtest::buildHs071Model(zc.get(), false, false, true, hostFc, &host);
    setInt(ZV_PARAM_TUNER, ZV_TUNER_ON);
    setInt(ZV_PARAM_OUTLEV, 2);
    setInt(ZV_PARAM_NUMTHREADS, 1);
  }
  void setInt(int id, int value) { ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0); }
  void setDouble(int id, double value) { ASSERT_EQ(ZV_set_double_param(zc.get(), id, value), 0); }
  std::string out() {
    const std::lock_guard<std::mutex> lock(outMutex);
    return text;
  }
  bool printed(const char *line) { return out().find(line) != std::string::npos; }
  std::vector<double> solution() { return zvtest::primalValues(zc.get()); }
  double objective() { return zvtest::objectiveValue(zc.get()); }
  void expectHs071Optimum() {
    EXPECT_NEAR(objective(), kHs071Objective, 1e-6 * kHs071Objective);
    const std::vector<double> x = solution();
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], kHs071Solution[j], 1e-5) << j;
  }
  // The recorded runs of each value of the entry (they outlive the run).
  std::vector<int> runsOf(const char *name) {
    const TunerOptionSets *sets = zc->tunerOptionSets;
    for (int32_t k = 0; sets != nullptr && k < sets->numOptions; ++k) {
      if (std::string(sets->optionName[k]) != name) continue;
      std::vector<int> runs;
      for (int64_t v = 0; v < sets->valueCount[k]; ++v) runs.push_back(sets->values[k][v].runs);
      return runs;
    }
    return {};
  }
  int recordedSolves() {
    int total = 0;
    for (int r : runsOf("nlp_algorithm")) total += r;
    return total;
  }
  int cloneEvals() {
    const std::lock_guard<std::mutex> lock(host.mutex);
    return host.cloneEvals;
  }

  static int collect(const char *message, void *self) {
    auto *t = static_cast<Tuner *>(self);
    const std::lock_guard<std::mutex> lock(t->outMutex);
    t->text += message;
    return 0;
  }

  Host host;
  zvtest::ContextFixture zc;
  std::mutex outMutex;
  std::string text;
};

// Every option at its default: 64 combinations, 40 of which change
// something and are solved; the fastest optimal solve is returned. The
// duplicates do not count as completed, yet the run ends as complete.
class TunerDefaults : public ::testing::TestWithParam<int> {};

TEST_P(TunerDefaults, SolvesFortyOfSixtyFourCombinations) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const zvtest::KnownModel hs071 = zvtest::buildHs071(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_TUNER, ZV_TUNER_ON), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 2), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NUMTHREADS, GetParam()), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
  EXPECT_NE(out.text().find(kAllCompleted), std::string::npos) << out.text();
  EXPECT_NEAR(zvtest::objectiveValue(zc.get()), hs071.f, 1e-6 * hs071.f);
  const std::vector<double> x = zvtest::primalValues(zc.get());
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], hs071.x[j], 1e-5) << j;
  const TunerOptionSets *sets = zc->tunerOptionSets;
  ASSERT_EQ(sets->numOptions, 3);
  EXPECT_STREQ(sets->optionName[0], "bar_murule");
  EXPECT_STREQ(sets->optionName[1], "linsolver");
  EXPECT_STREQ(sets->optionName[2], "nlp_algorithm");
  EXPECT_EQ(sets->numCombinations, 64);
  std::vector<std::vector<int>> runs(3);
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 4; ++v) runs[k].push_back(sets->values[k][v].runs);
  }
  EXPECT_EQ(runs[0], (std::vector<int>{8, 8, 8, 8}));
  EXPECT_EQ(runs[1], (std::vector<int>{10, 10, 10, 10}));
  EXPECT_EQ(runs[2], (std::vector<int>{16, 16, 4, 4}));
  EXPECT_EQ(zc->tunerBestSolve, nullptr);
  EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
}

INSTANTIATE_TEST_SUITE_P(Threads, TunerDefaults, ::testing::Values(1, 4));

// Under the active-set algorithm only linsolver is tuned: four solves,
// whose counts the run sums.
TEST_F(Tuner, ActiveSetTunesTheLinearSolverAndSumsTheCounts) {
  setInt(ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out();
  expectHs071Optimum();
  EXPECT_EQ(runsOf("linsolver"), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(runsOf("nlp_algorithm"), (std::vector<int>{4}));
  const zvtest::SolveCounts tuned = zvtest::solveCounts(zc.get());

  zvtest::SolveCounts sum;
  for (int linsolver : {2, 4, 5, 6}) {
    Host solo;
    zvtest::ContextFixture alone;
    zvtest::buildHs071Model(alone.get(), false, false, true, hostFc, &solo);
    ASSERT_EQ(ZV_set_int_param(alone.get(), ZV_PARAM_OUTLEV, 0), 0);
    ASSERT_EQ(ZV_set_int_param(alone.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG), 0);
    ASSERT_EQ(ZV_set_int_param(alone.get(), ZV_PARAM_LINSOLVER, linsolver), 0);
    ASSERT_EQ(ZV_solve(alone.get()), 0);
    sum.add(zvtest::solveCounts(alone.get()));
  }
  EXPECT_EQ(tuned.iters, sum.iters);
  EXPECT_EQ(tuned.fc, sum.fc);
  EXPECT_EQ(tuned.ga, sum.ga);
  EXPECT_EQ(tuned.h, sum.h);
}

// A tuner file with the algorithms 3 and 4 and two bar_murule values: two
// solves, one per algorithm.
TEST_F(Tuner, FileWithActiveSetAlgorithmsSolvesTwice) {
  const zvtest::ScratchDir dir;
  ASSERT_EQ(ZV_load_tuner_file(zc.get(), dir.file("t.opt", "nlp_algorithm 3 4\nbar_murule 1 4\n").c_str()), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out();
  expectHs071Optimum();
  EXPECT_EQ(runsOf("nlp_algorithm"), (std::vector<int>{1, 1}));
  EXPECT_EQ(runsOf("bar_murule"), (std::vector<int>{0, 0}));
  EXPECT_TRUE(printed(kAllCompleted)) << out();
}

// One thread: each rule of tuner_terminate that the first solve meets ends
// the run after it.
TEST_F(Tuner, TerminateRulesStopAfterTheFirstSolve) {
  const struct {
    int terminate;
    const char *line;
  } cases[] = {
      {ZV_TUNER_TERMINATE_OPTIMAL, "Tuner stopping, found local optimal solution.\n"},
      {ZV_TUNER_TERMINATE_FEASIBLE, "Tuner stopping, found feasible solution estimate.\n"},
      {ZV_TUNER_TERMINATE_ANY, "Tuner stopping after first completed solve.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.terminate);
    {
      const std::lock_guard<std::mutex> lock(outMutex);
      text.clear();
    }
    setInt(ZV_PARAM_TUNER_TERMINATE, c.terminate);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), kHs071Start.data()), 0);
    ASSERT_EQ(ZV_solve(zc.get()), 0) << out();
    EXPECT_TRUE(printed(c.line)) << out();
    EXPECT_FALSE(printed(kAllCompleted));
    EXPECT_EQ(recordedSolves(), 1);
    EXPECT_EQ(runsOf("bar_murule"), (std::vector<int>{1, 0, 0, 0}));
    expectHs071Optimum();
  }
}

// Four threads, tuner_terminate 3: combination 0 runs while the others are
// held inside their interior-point runs; its record stops the run, and the
// held clones end with -504 at their next evaluation, unrecorded.
TEST_F(Tuner, StopEndsTheRunningClonesWithoutRecordingThem) {
  setInt(ZV_PARAM_NUMTHREADS, 4);
  setInt(ZV_PARAM_TUNER_TERMINATE, ZV_TUNER_TERMINATE_ANY);
  host.holdOthers = true;
  cloneCodes.clear();
  const AlgorithmRoutine previous = installAlgorithm(ALGORITHM_BARRIER, recordingBarrier);
  std::thread notifier([this] {
    // Wakes the held clones once the parent's stop flag is up.
    for (int k = 0; k < 2000 && !runStopRequestedOf(zc.get()); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    { const std::lock_guard<std::mutex> lock(host.mutex); }
    host.changed.notify_all();
  });
  const int rc = ZV_solve(zc.get());
  notifier.join();
  installAlgorithm(ALGORITHM_BARRIER, previous);
  ASSERT_EQ(rc, 0) << out();
  EXPECT_TRUE(printed("Tuner stopping after first completed solve.\n")) << out();
  expectHs071Optimum();
  EXPECT_EQ(recordedSolves(), 1);
  EXPECT_EQ(runsOf("bar_murule"), (std::vector<int>{1, 0, 0, 0}));
  const std::lock_guard<std::mutex> lock(codesMutex);
  std::vector<int> stopped;
  for (int code : cloneCodes) {
    if (code == -504) stopped.push_back(code);
  }
  EXPECT_EQ(cloneCodes.size(), 4u);
  EXPECT_EQ(stopped.size(), 3u);
  EXPECT_EQ(host.held, kHeldClones);
}

// The time limit, passed while combination 1 sleeps in an evaluation: its
// solve ends unrecorded, an optimal best keeps 0, a feasible one gets -401
// (the active-set method stops at maxit 1 with a point that the wide
// tolerances count as feasible: -400).
bool murule4(const ZV_context *clone) { return clone->options.bar_murule == 4; }
bool linsolver4(const ZV_context *clone) { return clone->options.linsolver == 4; }

TEST_F(Tuner, TimeLimitAfterTheFirstSolve) {
  const struct {
    const char *what;
    int algorithm;
    int maxit;
    double feastol;
    ClonePredicate sleepOn;
    int rc;
  } cases[] = {
      {"optimal best", 0, 0, 0.0, murule4, 0},
      {"feasible best", ZV_ALG_ACT_CG, 1, 1e10, linsolver4, -401},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    {
      const std::lock_guard<std::mutex> lock(outMutex);
      text.clear();
    }
    host.sleepOn = c.sleepOn;
    host.sleepSeconds = 0.4;
    host.slept = false;
    setInt(ZV_PARAM_NLP_ALGORITHM, c.algorithm);
    setInt(ZV_PARAM_MAXIT, c.maxit);
    if (c.feastol > 0.0) {
      setDouble(ZV_PARAM_FEASTOL, c.feastol);
      setDouble(ZV_PARAM_FEASTOLABS, c.feastol);
    }
    setDouble(ZV_PARAM_TUNER_MAXTIMEREAL, 0.3);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), kHs071Start.data()), 0);
    EXPECT_EQ(ZV_solve(zc.get()), c.rc) << out();
    EXPECT_TRUE(printed(kTimeLimit)) << out();
    EXPECT_EQ(recordedSolves(), 1);
    if (c.rc == 0) expectHs071Optimum();
  }
}

// A limit too small for any solve: no clone evaluates, -411, and the host
// keeps its start point with its objective and feasibility error.
TEST_F(Tuner, TimeLimitBeforeTheFirstSolveKeepsTheStartPoint) {
  setDouble(ZV_PARAM_TUNER_MAXTIMEREAL, 0.0);
  EXPECT_EQ(ZV_solve(zc.get()), -411) << out();
  EXPECT_TRUE(printed(kTimeLimit)) << out();
  EXPECT_EQ(cloneEvals(), 0);
  EXPECT_EQ(solution(), kHs071Start);
  EXPECT_EQ(objective(), 16.0);  // 1 * 1 * (1 + 5 + 5) + 5
  double error = 0.0;
  ASSERT_EQ(ZV_get_abs_feas_error(zc.get(), &error), 0);
  EXPECT_EQ(error, 12.0);  // sum of squares 52 against 40
  int status = 0;
  double f = 0.0;
  EXPECT_EQ(ZV_get_solution(zc.get(), &status, &f, nullptr, nullptr), 0);
  EXPECT_EQ(status, -411);
}

// Memory that runs out while the clones are made: -600, no solve, nothing
// thrown out of the region; the next solve of the context succeeds.
long allowance = -1;

int armedTuner(ZV_context *zc, const SolveCallArgs &args) {
  const zvtest::ForcedAllocationFailure failing(allowance);
  return tunerSolveRun(zc, args);
}

class TunerNoClone : public Tuner, public ::testing::WithParamInterface<int> {};

TEST_P(TunerNoClone, CloneThatCannotBeMadeEndsTheRunWithoutSolves) {
  setInt(ZV_PARAM_NUMTHREADS, GetParam());
  setInt(ZV_PARAM_TUNER_TERMINATE, ZV_TUNER_TERMINATE_ANY);
  allocTunerOptionSets(zc.get());
  const RunnerRoutine previous = installRunner(RUNNER_TUNER, armedTuner);
  int rc = -600;
  int failures = 0;
  for (allowance = 0; rc == -600 && allowance < 5000; allowance += GetParam()) {
    rc = ZV_solve(zc.get());
    if (rc != -600) break;
    ++failures;
    ASSERT_EQ(cloneEvals(), 0) << allowance << " allocations\n" << out();
    ASSERT_EQ(zc->tunerBestSolve, nullptr);
  }
  installRunner(RUNNER_TUNER, previous);
  EXPECT_GT(failures, 2);
  EXPECT_NE(rc, -600);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), kHs071Start.data()), 0);
  EXPECT_EQ(ZV_solve(zc.get()), 0) << out();
  expectHs071Optimum();
}

INSTANTIATE_TEST_SUITE_P(Threads, TunerNoClone, ::testing::Values(1, 4));

// Lines of nine values for twenty options.
std::string nineValueLines(int count) {
  const char *const reals[] = {"feastol",    "feastol_abs",     "opttol",             "opttol_abs",
                               "xtol",       "delta",           "bar_initmu",         "bar_feasmodetol",
                               "cg_stoptol", "presolve_tol",    "linsolver_pivottol", "findiff_relstepsize"};
  const char *const integers[] = {"cg_maxit", "bar_maxcrossit", "bar_maxrefactor",      "restarts",
                                  "restarts_maxit", "linesearch_maxtrials", "mip_maxnodes", "mip_maxsolves"};
  std::string lines;
  for (int k = 0; k < count; ++k) {
    const bool real = k < 12;
    lines += real ? reals[k] : integers[k - 12];
    for (int v = 1; v <= 9; ++v) lines += real ? " 0." + std::to_string(v) : " " + std::to_string(v);
    lines += "\n";
  }
  return lines;
}

// Twenty lines of nine values: 9^20 combinations do not fit in 64 bits.
TEST_F(Tuner, CombinationCountOverflowRunsNoSolve) {
  const zvtest::ScratchDir dir;
  ASSERT_EQ(ZV_load_tuner_file(zc.get(), dir.file("big.opt", nineValueLines(20)).c_str()), 0) << out();
  EXPECT_EQ(ZV_solve(zc.get()), -525) << out();
  EXPECT_TRUE(printed("\nERROR: The number of tuner option combinations exceeds LONG_MAX=9223372036854775807.\n"
                      "       Please decrease the number of options for tuning.\n\n"))
      << out();
  EXPECT_EQ(cloneEvals(), 0);
}

// Fifteen lines, 9^15 combinations: a run that stops after its first solve
// ends at once instead of walking the rest of the list.
TEST_F(Tuner, StopEndsALongListAtOnce) {
  const zvtest::ScratchDir dir;
  ASSERT_EQ(ZV_load_tuner_file(zc.get(), dir.file("long.opt", nineValueLines(15)).c_str()), 0) << out();
  setInt(ZV_PARAM_NUMTHREADS, 2);
  setInt(ZV_PARAM_TUNER_TERMINATE, ZV_TUNER_TERMINATE_ANY);
  ZV_solve(zc.get());
  EXPECT_TRUE(printed("Tuner stopping after first completed solve.\n")) << out();
  EXPECT_EQ(zc->tunerOptionSets->numCombinations, 205891132094649);
  const std::vector<int> runs = runsOf("feastol");
  EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), 0), 1);
}

}  // namespace
