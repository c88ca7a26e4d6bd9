// The multi-algorithm mode through the C interface on HS071: the table of
// slot results, the stop rules of ma_terminate, the time limit, the slot
// logs and the clones that cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/entry_overlap.h"
#include "support/hs071_model.h"
#include "support/scratch_dir.h"
#include "support/solve_results.h"
#include "support/test_support.h"
#include "testing/alloc_failure.h"
#include "zorvan.h"

namespace {

constexpr double kHs071Objective = 17.0140173;
const std::vector<double> kHs071Solution = {1.0, 4.7429994, 3.8211503, 1.3794082};
const std::vector<double> kHs071Start = {1.0, 5.0, 5.0, 1.0};

// What the host routines saw, by the algorithm of the evaluating context
// (0 for the parent): the first point and the number of evaluations; one
// algorithm's first evaluation may sleep, to pass a time limit inside it.
struct Recorder {
  std::mutex mutex;
  std::map<int, std::vector<double>> firstX;
  std::map<int, int> evals;
  int sleepAlgorithm = 0;
  double sleepSeconds = 0.0;
  bool slept = false;

  int evalsOf(int alg) {
    const std::lock_guard<std::mutex> lock(mutex);
    return evals.count(alg) != 0 ? evals[alg] : 0;
  }
};

int algorithmOf(const ZV_context *zc) { return zc->isMultiAlgRun != 0 ? zc->options.nlp_algorithm : 0; }

int recordingFc(ZV_context_ptr zc, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *rec = static_cast<Recorder *>(user);
  const int alg = algorithmOf(zc);
  bool sleep = false;
  {
    const std::lock_guard<std::mutex> lock(rec->mutex);
    if (rec->firstX.count(alg) == 0) rec->firstX[alg].assign(rq->x, rq->x + 4);
    ++rec->evals[alg];
    if (alg == rec->sleepAlgorithm && !rec->slept) sleep = rec->slept = true;
  }
  if (sleep) std::this_thread::sleep_for(std::chrono::duration<double>(rec->sleepSeconds));
  zvtest::hs071Values(rq->x, rs->obj, rs->c);
  return 0;
}

void buildModel(ZV_context *zc, Recorder *rec) {
  zvtest::buildHs071Model(zc, false, false, true, recordingFc, rec);
}

struct Row {
  int alg;
  int status;
  double objective;
  double feasError;
};

// The rows of the slot table, in the order printed.
std::vector<Row> tableRows(const std::string &text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 7, std::string(7, ' ')) != 0 || line.size() < 8 || line[7] < '1' || line[7] > '4') continue;
    Row r{};
    double optError = 0.0, seconds = 0.0;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &r.alg, &r.status, &r.objective, &r.feasError, &optError,
                    &seconds) == 6) {
      rows.push_back(r);
    }
  }
  return rows;
}

std::vector<int> algorithms(const std::vector<Row> &rows) {
  std::vector<int> algs;
  for (const Row &r : rows) algs.push_back(r.alg);
  return algs;
}

size_t count(const std::string &text, const std::string &fragment) {
  size_t n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

bool feasibleCode(int rc) { return (rc >= -199 && rc <= 0) || rc == -300 || (rc >= -409 && rc <= -400); }

// One algorithm alone on a fresh context: its code, objective and counts.
struct Solo {
  int rc;
  double objective;
  zvtest::SolveCounts counts;
};

Solo solveAlone(int alg, int maxit) {
  Recorder rec;
  zvtest::ContextFixture zc;
  buildModel(zc.get(), &rec);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 0), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, alg), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, maxit), 0);
  Solo s{ZV_solve(zc.get()), 0.0, {}};
  EXPECT_EQ(ZV_get_obj_value(zc.get(), &s.objective), 0);
  s.counts = zvtest::solveCounts(zc.get());
  return s;
}

class MultiAlg : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_set_puts_callback(zc.get(), &MultiAlg::collect, this), 0);
    buildModel(zc.get(), &rec);
    setInt(ZV_PARAM_NLP_ALGORITHM, ZV_ALG_MULTI);
    setInt(ZV_PARAM_OUTLEV, 2);
  }
  void setInt(int id, int value) { ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0); }
  void setDouble(int id, double value) { ASSERT_EQ(ZV_set_double_param(zc.get(), id, value), 0); }
  std::string out() {
    const std::lock_guard<std::mutex> lock(outMutex);
    return text;
  }
  std::vector<double> solution() { return zvtest::primalValues(zc.get()); }
  double objective() { return zvtest::objectiveValue(zc.get()); }
  // The looser tolerances fit the least accurate slot (interior-point CG);
  // the objective to the relative optimality tolerance 1e-6.
  void expectHs071Optimum(double objTol = 1e-6 * kHs071Objective, double xTol = 1e-5) {
    EXPECT_NEAR(objective(), kHs071Objective, objTol);
    const std::vector<double> x = solution();
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], kHs071Solution[j], xTol) << j;
  }

  static int collect(const char *message, void *self) {
    auto *t = static_cast<MultiAlg *>(self);
    const std::lock_guard<std::mutex> lock(t->outMutex);
    t->text += message;
    if (t->armed) {
      disarmAllocationFailure();
    } else if (t->armAtHeader >= 0 && std::string(message).find("--------  ---------") == 0) {
      armAllocationFailure(t->armAtHeader);
      t->armed = true;
    }
    return 0;
  }

  Recorder rec;
  zvtest::ContextFixture zc;
  std::mutex outMutex;
  std::string text;
  // >= 0: the allocations allowed from the end of the run's header to the
  // next message of the parent.
  long armAtHeader = -1;
  bool armed = false;
};

// One thread, ma_terminate all: each slot runs in order from the parent's
// start point and gives what its algorithm gives alone; the counts are the
// sums over the slots, and the best row is returned.
TEST_F(MultiAlg, OneThreadRunsEverySlotInOrderFromTheStartPoint) {
  setInt(ZV_PARAM_NUMTHREADS, 1);
  setInt(ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ALL);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out();
  const std::string o = out();
  EXPECT_NE(o.find("\nZorvan running multiple algorithms with 1 thread.\n\n"
                   "   Alg      Status    Objective      FeasError   OptError   Real Time\n"
                   "--------  --------- --------------  ----------  ---------- ----------\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("Multiple algorithms stopping, all solves have completed.\n"), std::string::npos);
  const std::vector<Row> rows = tableRows(o);
  ASSERT_EQ(algorithms(rows), (std::vector<int>{1, 2, 3, 4})) << o;
  expectHs071Optimum();
  for (const Row &row : rows) {  // every continuous algorithm solves HS071
    EXPECT_EQ(row.status, 0) << row.alg;
    EXPECT_LE(objective(), row.objective * (1 + 1e-6)) << row.alg;
  }

  zvtest::SolveCounts sum;
  for (const Row &row : rows) {
    const Solo solo = solveAlone(row.alg, 0);
    EXPECT_EQ(row.status, solo.rc) << row.alg;
    EXPECT_NEAR(row.objective, solo.objective, 1e-6 * std::fabs(solo.objective)) << row.alg;
    sum.add(solo.counts);
    const std::lock_guard<std::mutex> lock(rec.mutex);
    ASSERT_EQ(rec.firstX.count(row.alg), 1u) << row.alg;
    EXPECT_EQ(rec.firstX[row.alg], kHs071Start) << row.alg;
  }
  const zvtest::SolveCounts multi = zvtest::solveCounts(zc.get());
  EXPECT_EQ(multi.iters, sum.iters);
  EXPECT_EQ(multi.fc, sum.fc);
  EXPECT_EQ(multi.ga, sum.ga);
  EXPECT_EQ(multi.h, sum.h);
}

// One thread: each rule of ma_terminate that the first slot meets ends the
// run after it, and no later slot evaluates.
struct StopRuleCase {
  const char *name;
  int terminate;  // -1 keeps the default (optimal)
  int maxit;
  double feastol;  // relative and absolute; 0 keeps the defaults
  const char *line;
};

class MultiAlgStopRule : public MultiAlg, public ::testing::WithParamInterface<StopRuleCase> {};

TEST_P(MultiAlgStopRule, OneThreadStopsAfterTheFirstSlot) {
  const StopRuleCase &c = GetParam();
  setInt(ZV_PARAM_NUMTHREADS, 1);
  if (c.terminate >= 0) setInt(ZV_PARAM_MA_TERMINATE, c.terminate);
  setInt(ZV_PARAM_MAXIT, c.maxit);
  if (c.feastol > 0) {
    setDouble(ZV_PARAM_FEASTOL, c.feastol);
    setDouble(ZV_PARAM_FEASTOLABS, c.feastol);
  }
  const int rc = ZV_solve(zc.get());
  EXPECT_NE(out().find(c.line), std::string::npos) << out();
  const std::vector<Row> rows = tableRows(out());
  ASSERT_EQ(algorithms(rows), std::vector<int>{1}) << out();
  EXPECT_EQ(rc, rows[0].status);
  for (int alg : {2, 3, 4}) EXPECT_EQ(rec.evalsOf(alg), 0) << alg;
  if (rc == 0) expectHs071Optimum();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MultiAlgStopRule,
    ::testing::Values(
        StopRuleCase{"DefaultOptimal", -1, 0, 0.0, "Multiple algorithms stopping, found local optimal solution.\n"},
        StopRuleCase{"Feasible", ZV_MA_TERMINATE_FEASIBLE, 2, 0.5,
                     "Multiple algorithms stopping, found feasible solution estimate.\n"},
        StopRuleCase{"Any", ZV_MA_TERMINATE_ANY, 2, 0.0,
                     "Multiple algorithms stopping after first completed solve.\n"}),
    [](const ::testing::TestParamInfo<StopRuleCase> &info) { return std::string(info.param.name); });

// Four threads, ma_terminate any: the first slot to finish ends the run; the
// others are stopped and add no row.
TEST_F(MultiAlg, FourThreadsAnyReturnsTheFirstFinishedSlot) {
  setInt(ZV_PARAM_NUMTHREADS, 4);
  setInt(ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ANY);
  const int rc = ZV_solve(zc.get());
  const std::string o = out();
  EXPECT_NE(o.find("\nZorvan running multiple algorithms in parallel with 4 threads.\n\n"), std::string::npos) << o;
  EXPECT_NE(o.find("Multiple algorithms stopping after first completed solve.\n"), std::string::npos);
  const std::vector<Row> rows = tableRows(o);
  ASSERT_EQ(rows.size(), 1u) << o;
  EXPECT_EQ(rc, rows[0].status);
  EXPECT_NEAR(objective(), rows[0].objective, 1e-6 * std::fabs(rows[0].objective));
  // Whichever slot finishes first solves HS071, to its optimality tolerance.
  EXPECT_EQ(rc, 0);
  EXPECT_NEAR(objective(), kHs071Objective, 1e-6 * kHs071Objective);
}

// No slot can reach an optimum within two iterations: all four run and the
// best result by the rule comes back (the best feasible one, else the least
// infeasible one).
TEST_F(MultiAlg, OptimalWithTooFewIterationsRunsAllAndKeepsTheBest) {
  setInt(ZV_PARAM_NUMTHREADS, 4);
  setInt(ZV_PARAM_MAXIT, 2);
  const int rc = ZV_solve(zc.get());
  const std::string o = out();
  const std::vector<Row> rows = tableRows(o);
  ASSERT_EQ(rows.size(), 4u) << o;
  std::vector<int> algs = algorithms(rows);
  std::sort(algs.begin(), algs.end());
  EXPECT_EQ(algs, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(o.find("Multiple algorithms stopping, all solves have completed.\n"), std::string::npos);
  const Row *best = nullptr;
  for (const Row &r : rows) {
    ASSERT_NE(r.status, 0) << o;
    if (!feasibleCode(r.status)) continue;
    if (best == nullptr || r.objective < best->objective) best = &r;
  }
  if (best == nullptr) {
    for (const Row &r : rows) {
      if (best == nullptr || r.feasError < best->feasError) best = &r;
    }
  }
  EXPECT_EQ(rc, best->status) << o;
  EXPECT_NEAR(objective(), best->objective, 1e-6 * std::fabs(best->objective)) << o;
  double feas = 0.0;
  ASSERT_EQ(ZV_get_abs_feas_error(zc.get(), &feas), 0);
  EXPECT_NEAR(feas, best->feasError, 1e-3 * best->feasError + 1e-12);
}

int overlappingNewpoint(ZV_context *, const double *, const double *, void *user) {
  static_cast<zvtest::EntryOverlap *>(user)->pass(std::chrono::microseconds(100));
  return 0;
}

// The slots inherit the host's new-point routine; without concurrent
// evaluations four threads still enter it one at a time.
TEST_F(MultiAlg, NewPointRoutineRunsOneCallAtATimeWithoutConcurrentEvaluations) {
  zvtest::EntryOverlap overlap;
  ASSERT_EQ(ZV_set_newpt_callback(zc.get(), overlappingNewpoint, &overlap), 0);
  setInt(ZV_PARAM_NUMTHREADS, 4);
  setInt(ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ALL);
  setInt(ZV_PARAM_CONCURRENT_EVALS, ZV_CONCURRENT_EVALS_NO);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out();
  EXPECT_EQ(tableRows(out()).size(), 4u) << out();
  expectHs071Optimum();
  EXPECT_GT(overlap.calls, 4);
  EXPECT_EQ(overlap.most, 1);
}

// A limit already passed when the run starts: no slot runs and the host's
// start point comes back with its own objective and feasibility error.
TEST_F(MultiAlg, TimeLimitPassedAtTheStartReturnsTheStartPoint) {
  setInt(ZV_PARAM_NUMTHREADS, 1);
  setDouble(ZV_PARAM_MA_MAXTIMEREAL, 0.0);
  EXPECT_EQ(ZV_solve(zc.get()), -411) << out();
  EXPECT_NE(out().find("Multiple algorithms stopping, reached time limit.\n"), std::string::npos);
  EXPECT_NE(out().find("EXIT: Time limit reached. Current point is infeasible.\n"), std::string::npos);
  EXPECT_TRUE(tableRows(out()).empty());
  for (int alg : {1, 2, 3, 4}) EXPECT_EQ(rec.evalsOf(alg), 0) << alg;
  EXPECT_EQ(solution(), kHs071Start);
  EXPECT_DOUBLE_EQ(objective(), 16.0);  // x0 x3 (x0 + x1 + x2) + x2 at the start
  double feas = 0.0;
  ASSERT_EQ(ZV_get_abs_feas_error(zc.get(), &feas), 0);
  EXPECT_DOUBLE_EQ(feas, 12.0);  // sum of squares 52 against 40
}

// The limit passes inside a slot's first evaluation: that clone stops at its
// next evaluation, no later slot runs, and the kept result comes back, as
// -401 or -411 unless it is optimal.
struct DuringRunCase {
  const char *name;
  int sleepAlgorithm;
  int maxit;
  double feastol;  // relative and absolute; 0 keeps the defaults
  int rc;          // 1: the code of the least infeasible row
  std::vector<int> rows;
};

class MultiAlgTimeLimit : public MultiAlg, public ::testing::WithParamInterface<DuringRunCase> {};

TEST_P(MultiAlgTimeLimit, StopsTheRunningCloneAndReturnsTheKeptResult) {
  const DuringRunCase &c = GetParam();
  constexpr double kLimit = 0.5;
  rec.sleepAlgorithm = c.sleepAlgorithm;
  rec.sleepSeconds = 2 * kLimit;
  setInt(ZV_PARAM_NUMTHREADS, 1);
  setInt(ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ALL);
  setInt(ZV_PARAM_MAXIT, c.maxit);
  setDouble(ZV_PARAM_MA_MAXTIMEREAL, kLimit);
  if (c.feastol > 0) {
    setDouble(ZV_PARAM_FEASTOL, c.feastol);
    setDouble(ZV_PARAM_FEASTOLABS, c.feastol);
  }
  const int rc = ZV_solve(zc.get());
  const std::string o = out();
  EXPECT_NE(o.find("Multiple algorithms stopping, reached time limit.\n"), std::string::npos) << o;
  const std::vector<Row> rows = tableRows(o);
  EXPECT_EQ(algorithms(rows), c.rows) << o;
  EXPECT_GT(rec.evalsOf(c.sleepAlgorithm), 0);
  for (int alg = c.sleepAlgorithm + 1; alg <= 4; ++alg) EXPECT_EQ(rec.evalsOf(alg), 0) << alg;
  if (c.rc == 0) expectHs071Optimum();
  EXPECT_EQ(rc, c.rc) << o;
  if (rows.empty()) return;
  const Row *kept = &rows[0];
  for (const Row &r : rows) {
    if (r.feasError < kept->feasError) kept = &r;
  }
  if (c.rc != 0) {
    EXPECT_NEAR(objective(), kept->objective, 1e-6 * std::fabs(kept->objective)) << o;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiAlgTimeLimit,
    ::testing::Values(DuringRunCase{"OptimalKept", 2, 0, 0.0, 0, {1}},
                      DuringRunCase{"FeasibleKept", 2, 2, 0.5, -401, {1}},
                      DuringRunCase{"NothingFeasible", 3, 2, 0.0, -411, {1, 2}},
                      DuringRunCase{"InsideTheFirstSlot", 1, 0, 0.0, -411, {}}),
    [](const ::testing::TestParamInfo<DuringRunCase> &info) { return std::string(info.param.name); });

TEST_F(MultiAlg, EverySlotWritesItsOwnLog) {
  const zvtest::ScratchDir dir;
  setInt(ZV_PARAM_NUMTHREADS, 1);
  setInt(ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ALL);
  setInt(ZV_PARAM_MA_OUTSUB, ZV_MA_OUTSUB_YES);
  ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, (dir.path() + "/").c_str()), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out();
  for (int k = 1; k <= 4; ++k) {
    const std::string log = zvtest::readAll(dir.path("zorvan_ma_" + std::to_string(k) + ".log"));
    EXPECT_NE(log.find("Solving with algorithm " + std::to_string(k) + " <multi algorithms>.\n"), std::string::npos)
        << k;
  }
  EXPECT_NE(zvtest::readAll(dir.path("zorvan_ma_1.log")).find("EXIT: Locally optimal solution found.\n"),
            std::string::npos);
  // The clones' output goes to their logs only.
  EXPECT_EQ(out().find("Solving with algorithm"), std::string::npos);
}

// Logs that cannot be opened (each name is taken by a directory): one
// message, no more slot logs, the run goes on.
TEST_F(MultiAlg, SlotLogThatCannotBeOpenedTurnsSlotLogsOff) {
  const zvtest::ScratchDir dir;
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(mkdir(dir.path("zorvan_ma_" + std::to_string(k) + ".log").c_str(), 0700), 0);
  }
  setInt(ZV_PARAM_NUMTHREADS, 4);
  setInt(ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ALL);
  setInt(ZV_PARAM_MA_OUTSUB, ZV_MA_OUTSUB_YES);
  ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, (dir.path() + "/").c_str()), 0);
  EXPECT_EQ(ZV_solve(zc.get()), 0) << out();
  EXPECT_EQ(count(out(), "*** Could not open 'zorvan_ma.log' for output.\n"), 1u) << out();
  EXPECT_EQ(tableRows(out()).size(), 4u);
  int outsub = -1;
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_MA_OUTSUB, &outsub), 0);
  EXPECT_EQ(outsub, ZV_MA_OUTSUB_NONE);
  expectHs071Optimum();
}

// Memory that runs out while the clones are made or filled, on one thread or
// four: -600 and no slot runs. The walk ends at the first allowance that
// lets every clone be made (with four threads the clones share it, so it
// steps faster). With slot logs the first slot then runs out opening its
// log: the fatal code recorded in the worker ends the solve after the
// region, with no row. Either way the next solve of the context succeeds.
struct NoCloneCase {
  const char *name;
  int threads;
  bool slotLogs;
};

class MultiAlgNoClone : public MultiAlg, public ::testing::WithParamInterface<NoCloneCase> {};

TEST_P(MultiAlgNoClone, CloneThatCannotBeMadeEndsTheRunWithoutSlots) {
  const NoCloneCase &c = GetParam();
  const zvtest::ScratchDir dir;
  setInt(ZV_PARAM_NUMTHREADS, c.threads);
  if (c.slotLogs) {
    setInt(ZV_PARAM_MA_OUTSUB, ZV_MA_OUTSUB_YES);
    ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, (dir.path() + "/").c_str()), 0);
  }
  int rc = -600;
  for (armAtHeader = 0; rc == -600; armAtHeader += c.threads == 1 ? 1 : 5) {
    {
      const std::lock_guard<std::mutex> lock(outMutex);
      text.clear();
      armed = false;
    }
    rc = ZV_solve(zc.get());
    disarmAllocationFailure();
    if (rc != -600) break;
    ASSERT_TRUE(tableRows(out()).empty()) << armAtHeader << " allocations\n" << out();
    for (int alg : {1, 2, 3, 4}) ASSERT_EQ(rec.evalsOf(alg), 0) << alg;
  }
  EXPECT_GT(armAtHeader, 2);
  if (c.slotLogs) {
    EXPECT_EQ(rc, -503) << out();
    EXPECT_TRUE(tableRows(out()).empty()) << out();
  } else {
    EXPECT_FALSE(tableRows(out()).empty()) << out();
  }
  armAtHeader = -1;
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), kHs071Start.data()), 0);
  EXPECT_EQ(ZV_solve(zc.get()), 0) << out();
  // With four threads the first slot to reach an optimum is returned.
  expectHs071Optimum(1e-5, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiAlgNoClone,
                         ::testing::Values(NoCloneCase{"OneThread", 1, false}, NoCloneCase{"FourThreads", 4, false},
                                           NoCloneCase{"OneThreadWithSlotLogs", 1, true}),
                         [](const ::testing::TestParamInfo<NoCloneCase> &info) { return std::string(info.param.name); });

}  // namespace
