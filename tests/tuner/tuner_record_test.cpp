// Recording a tuner solve: which codes and errors count as feasible and
// optimal, which solve becomes the best one, and which values gather the
// solve's statistics.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "linalg/timers.h"
#include "options/tuner_file.h"
#include "tuner/tuner_time_limit.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "tuner/tuner_best_solve.h"
#include "tuner/tuner_option_sets.h"

namespace {

// Feeds made-up solve results to the tuner's bookkeeping and checks what it stores, without
// running a solver. The fixture's record() wraps a hand-built SubSolveResult and passes it with
// the clone's counters to tunerRecordSolve, which updates two things: the best solve and the
// per-value statistics in the parent's option sets. Both must come from tunerBuildOptionSets
// first, so a test that changes the model type or the entries calls it again before recording. The
// replacement rule is also tested alone on plain structs, and the time limit through
// tunerCheckTimeLimit, which reads the feasible flag kept in the same option sets.
constexpr double kTol = 1e-6;

// A parent with HS071 and the default option sets, a clone to record from.
class TunerRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildHs071(parent.get());
    ASSERT_EQ(tunerBuildOptionSets(parent.get(), &best), 0);
    // Counters that recording reads from the clone, not from the result; the statistics tests
    // below expect them or their sums, such as 2 * 9 = 18 nodes.
    clone->nFCEvals = 30;
    clone->nIters = 12;
    clone->mipRelGap = 0.25;
    clone->mipNumNodes = 9;
  }
  // The result only points into the fixture's vectors, so a test can overwrite x between two
  // records and see whether the best kept its own copy.
  SubSolveResult result(int rc, double objective, double absFeasError, double seconds) {
    SubSolveResult r{};
    r.rc = rc;
    r.objective = objective;
    r.x = x.data();
    r.lambda = lambda.data();
    r.c = c.data();
    r.grad = grad.data();
    r.absFeasError = absFeasError;
    r.feasErrorScale = 1.0;
    // The two optimality errors differ by a factor of ten, so the kept optErrorScale must come out
    // as 1e-8 / 1e-9 = 10.
    r.absOptError = 1e-8;
    r.relOptError = 1e-9;
    r.feasTol = kTol;
    r.seconds = seconds;
    return r;
  }
  // The default feasibility error of 1.0 is far above kTol, so unless a test passes a smaller one,
  // the return code alone decides feasibility.
  void record(int64_t combination, int rc, double objective = 1.0, double absFeasError = 1.0, double seconds = 1.0) {
    // With the default entries the algorithm changes every 16 combinations: combination 5 gives 1
    // + 0 = 1 and combination 33 gives 1 + 2 = 3.
    tunerRecordSolve(parent.get(), clone.get(), combination, 1 + static_cast<int>(combination / 16),
                     result(rc, objective, absFeasError, seconds), best.get());
  }
  // Indexed by entry, then by the position of the value in that entry, not by the value itself:
  // stats(0, 1) is bar_murule 4 in the default sets.
  const TunerValueStats &stats(int entry, int value) const { return parent->tunerOptionSets->values[entry][value]; }

  zvtest::ContextFixture parent;
  zvtest::ContextFixture clone;
  std::unique_ptr<TunerBestSolve> best;
  std::vector<double> x = std::vector<double>(4, 2.0);
  std::vector<double> lambda = std::vector<double>(6, -1.0);
  std::vector<double> c = std::vector<double>(2, 30.0);
  std::vector<double> grad = std::vector<double>(4, 0.5);
};

TEST_F(TunerRecord, Classification) {
  // For continuous models a code outside the feasible ranges still counts when the error is at
  // most kTol, the bound included. With mip_method 1 the error is ignored, so -410 with error 0
  // stays infeasible; with mip_method 3 a feasible solve is also optimal.
  const struct {
    bool integer;
    int mipMethod;
    int rc;
    double absFeasError;
    bool feasible;
    bool optimal;
  } cases[] = {
      {false, 0, 0, 1.0, true, true},        {false, 0, -199, 1.0, true, false},
      {false, 0, -100, 1.0, true, false},    {false, 0, -200, 1.0, false, false},
      {false, 0, -300, 1.0, true, false},    {false, 0, -400, 1.0, true, false},
      {false, 0, -409, 1.0, true, false},    {false, 0, -410, 1.0, false, false},
      {false, 0, -399, 1.0, false, false},   {false, 0, -504, 1.0, false, false},
      {false, 0, -410, kTol, true, false},   {false, 0, -504, 0.5 * kTol, true, false},
      {true, 1, -410, 0.0, false, false},    {true, 1, -403, 1.0, true, false},
      {true, 1, 0, 1.0, true, true},         {true, 3, -100, 1.0, true, true},
      {true, 3, -410, 0.0, true, true},      {true, 3, -200, 1.0, false, false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(::testing::Message() << "integer " << k.integer << " method " << k.mipMethod << " rc " << k.rc
                                      << " error " << k.absFeasError);
    parent->integerModel = k.integer ? 1 : 0;
    parent->options.mip_method = k.mipMethod;
    // Building again gives each case an empty best; otherwise completedSolves would grow past 1
    // and the first-solve rule would not apply.
    ASSERT_EQ(tunerBuildOptionSets(parent.get(), &best), 0);
    parent->tunerOptionSets->feasibleFound = 0;
    record(0, k.rc, 1.0, k.absFeasError);
    EXPECT_EQ(best->completedSolves, 1);
    EXPECT_EQ(best->feasibleSolves, k.feasible ? 1 : 0);
    EXPECT_EQ(best->feasibleFound, k.feasible ? 1 : 0);
    EXPECT_EQ(tunerFeasibleFound(parent->tunerOptionSets), k.feasible);
    EXPECT_EQ(best->optimalFound, k.optimal ? 1 : 0);
    EXPECT_EQ(best->status, k.rc);  // the first solve is always the best
  }
}

// The held best is described by its class; ties go to the lower solve number.
TEST(TunerBestRule, WhichSolveReplacesTheBest) {
  enum class Held { Nothing, Infeasible, Feasible, Optimal };
  // The held best has objective 10, error 1, time 1 and number 5. Each class has its own measure:
  // error between infeasible solves, objective in the model's direction between feasible ones,
  // time between optimal ones. A higher class wins whatever the numbers, so an optimal solve with
  // objective 99 replaces a feasible 10.
  const struct {
    Held held;
    bool feasible, optimal;
    double objective, absFeasError, realTime;
    int64_t solveNumber;
    bool maximise;
    bool replaces;
  } cases[] = {
      {Held::Nothing, false, false, 99, 99, 99, 9, false, true},
      {Held::Infeasible, false, false, 99, 0.5, 99, 9, false, true},
      {Held::Infeasible, false, false, 0, 2.0, 0, 9, false, false},
      {Held::Infeasible, false, false, 0, 1.0, 0, 9, false, false},
      {Held::Infeasible, false, false, 0, 1.0, 0, 3, false, true},
      {Held::Infeasible, true, false, 99, 99, 99, 9, false, true},
      {Held::Feasible, false, false, 0, 0, 0, 9, false, false},
      {Held::Feasible, true, false, 9, 0, 0, 9, false, true},
      {Held::Feasible, true, false, 11, 0, 0, 9, false, false},
      {Held::Feasible, true, false, 11, 0, 0, 9, true, true},
      {Held::Feasible, true, false, 9, 0, 0, 9, true, false},
      {Held::Feasible, true, false, 10, 0, 0, 9, false, false},
      {Held::Feasible, true, false, 10, 0, 0, 3, false, true},
      {Held::Feasible, true, true, 99, 0, 99, 9, false, true},
      {Held::Optimal, true, false, 1, 0, 0.1, 9, false, false},
      {Held::Optimal, true, true, 99, 0, 0.5, 9, false, true},
      {Held::Optimal, true, true, 1, 0, 2.0, 9, false, false},
      {Held::Optimal, true, true, 1, 0, 1.0, 9, false, false},
      {Held::Optimal, true, true, 1, 0, 1.0, 3, false, true},
  };
  for (const auto &k : cases) {
    TunerBestSolve best;
    // The count already includes the candidate, so 1 means that no earlier solve is held.
    best.completedSolves = k.held == Held::Nothing ? 1 : 2;
    best.feasibleFound = k.held == Held::Feasible || k.held == Held::Optimal ? 1 : 0;
    best.optimalFound = k.held == Held::Optimal ? 1 : 0;
    best.kept.objective = 10.0;
    best.kept.absFeasError = 1.0;
    best.realTime = 1.0;
    best.solveNumber = 5;
    const TunerCandidate cand{k.feasible, k.optimal, k.objective, k.absFeasError, k.realTime, k.solveNumber};
    EXPECT_EQ(tunerReplacesBest(best, cand, k.maximise), k.replaces)
        << static_cast<int>(k.held) << " feasible " << k.feasible << " optimal " << k.optimal << " objective "
        << k.objective << " error " << k.absFeasError << " time " << k.realTime << " solve " << k.solveNumber;
  }
}

TEST_F(TunerRecord, NewBestCopiesTheSolve) {
  // Set on the clone only, so finding 4 in the best's options shows that they are taken from the
  // clone and not from the parent.
  ASSERT_EQ(ZV_set_int_param(clone.get(), ZV_PARAM_LINSOLVER, 4), 0);
  record(5, 0, 17.0, 1e-9, 0.25);
  EXPECT_EQ(best->solveNumber, 6);
  EXPECT_EQ(best->kept.objective, 17.0);
  EXPECT_EQ(best->kept.x, x);
  EXPECT_EQ(best->kept.lambda, lambda);
  EXPECT_EQ(best->kept.c, c);
  EXPECT_EQ(best->kept.grad, grad);
  EXPECT_DOUBLE_EQ(best->kept.optErrorScale, 10.0);
  EXPECT_EQ(best->realTime, 0.25);
  EXPECT_EQ(best->options.linsolver, 4);
  // A slower optimal solve is compared and ignored.
  x.assign(4, 3.0);
  // The objective is better, 16 against 17, but both solves are optimal and 0.5 s loses to 0.25 s.
  // The kept x must still be 2.0 although its source buffer now holds 3.0.
  record(6, 0, 16.0, 1e-9, 0.5);
  EXPECT_EQ(best->solveNumber, 6);
  EXPECT_EQ(best->kept.x, std::vector<double>(4, 2.0));
  EXPECT_EQ(best->completedSolves, 2);
}

// Statistics count every entry the combination applied, and hessopt values
// even where rule 3 kept them from the clone.
TEST_F(TunerRecord, StatisticsOfTheAppliedValues) {
  record(5, 0, 17.0, 0.0, 0.25);  // bar_murule 4, linsolver 4, algorithm 1
  EXPECT_EQ(stats(0, 1).runs, 1);
  EXPECT_EQ(stats(0, 1).optimalRuns, 1);
  EXPECT_EQ(stats(0, 1).totalTime, 0.25);
  EXPECT_EQ(stats(0, 1).totalEvals, 30);
  EXPECT_EQ(stats(0, 1).totalIters, 12);
  EXPECT_EQ(stats(1, 1).runs, 1);
  EXPECT_EQ(stats(2, 0).runs, 1);
  // 33 % 4 = 1 selects bar_murule 4, (33 / 4) % 4 = 0 linsolver 2, and 33 / 16 = 2 algorithm 3.
  record(33, -410, 17.0, 1.0, 0.5);  // bar_murule 4 not applied under algorithm 3
  EXPECT_EQ(stats(0, 1).runs, 1);
  EXPECT_EQ(stats(1, 0).runs, 1);
  EXPECT_EQ(stats(1, 0).optimalRuns, 0);
  // A run that is not optimal raises runs but adds nothing to the time, so averages over optimal
  // runs are not distorted.
  EXPECT_EQ(stats(1, 0).totalTime, 0.0);
  EXPECT_EQ(stats(2, 2).runs, 1);

  // Rule 4 (linsolver 1) and rule 2 (act_ under 1) skip; rule 3 does not.
  TunerOptionSets *sets = parent->tunerOptionSets;
  resetTunerOptionSets(sets);
  const double linsolvers[] = {1, 2};
  const double hessopts[] = {4, 2};
  const double lpalgs[] = {1, 2};
  const double algorithms[] = {1, 3};
  appendTunerEntry(sets, "linsolver", 1, 2, linsolvers);
  appendTunerEntry(sets, "hessopt", 1, 2, hessopts);
  appendTunerEntry(sets, "act_lpalg", 1, 2, lpalgs);
  appendTunerEntry(sets, "nlp_algorithm", 1, 2, algorithms);
  // Marks the entries as loaded from a file, so the build keeps these four instead of the default
  // ones.
  parent->tunerFileLoaded = 1;
  ASSERT_EQ(tunerBuildOptionSets(parent.get(), &best), 0);  // clears the statistics
  // Combination 0 takes the first value of each entry: linsolver 1, hessopt 4, act_lpalg 1 and
  // nlp_algorithm 1.
  tunerRecordSolve(parent.get(), clone.get(), 0, 1, result(0, 1.0, 0.0, 1.0), best.get());
  EXPECT_EQ(stats(0, 0).runs, 0);
  EXPECT_EQ(stats(1, 0).runs, 1);
  EXPECT_EQ(stats(2, 0).runs, 0);
  EXPECT_EQ(stats(3, 0).runs, 1);
}

TEST_F(TunerRecord, IntegerStatisticsCountFeasibleRuns) {
  parent->integerModel = 1;
  parent->options.mip_method = 1;
  parent->options.mip_clique = 1;  // first entry mip_heuristic_strategy
  ASSERT_EQ(tunerBuildOptionSets(parent.get(), &best), 0);
  record(0, -403, 5.0, 1.0, 2.0);
  record(0, 0, 4.0, 0.0, 1.0);
  // Infeasible under mip_method 1 despite its zero error, so it adds only to runs: the time stays
  // 2 + 1 = 3 and the gap 2 * 0.25 = 0.5.
  record(0, -410, 4.0, 0.0, 1.0);
  const TunerValueStats &s = stats(0, 0);
  EXPECT_EQ(s.runs, 3);
  EXPECT_EQ(s.feasibleRuns, 2);
  EXPECT_EQ(s.optimalRuns, 1);
  EXPECT_EQ(s.totalTime, 3.0);
  EXPECT_EQ(s.totalGap, 0.5);
  EXPECT_EQ(s.totalNodes, 18);
  EXPECT_EQ(s.totalEvals, 0.0);
  // The optimal second solve replaced the merely feasible -403, and the infeasible third could not
  // replace it.
  EXPECT_EQ(best->status, 0);
  EXPECT_EQ(best->nodeCount, 9);
  EXPECT_EQ(best->relGap, 0.25);
}

// The limit the clones' evaluations see: none outside a run, else -411 or,
// once a solve was feasible, -401, with the parent's stop flag raised.
TEST_F(TunerRecord, TimeLimitOfTheSubSolves) {
  timerStart(parent->timers, 37);
  parent->options.tuner_maxtime_real = 0.0;
  EXPECT_EQ(tunerCheckTimeLimit(parent.get()), 0);
  EXPECT_EQ(parent->runStopRequested, 0);
  // A best solve attached to the parent is what marks a run as under way; without it the same zero
  // limit gave 0 above.
  parent->tunerBestSolve = best.get();
  EXPECT_EQ(tunerCheckTimeLimit(parent.get()), -411);
  EXPECT_EQ(parent->runStopRequested, 1);
  setTunerFeasibleFound(parent->tunerOptionSets, 1);
  EXPECT_EQ(tunerCheckTimeLimit(parent.get()), -401);
  parent->runStopRequested = 0;
  parent->options.tuner_maxtime_real = 1e8;
  // The general maxtime ends the sub-solves too, even with the tuner's own limit far away.
  parent->options.maxtime = 0.0;
  EXPECT_EQ(tunerCheckTimeLimit(parent.get()), -401);
  parent->options.maxtime = 1e8;
  // Lowered by hand so that the last check proves a call within both limits leaves it down.
  parent->runStopRequested = 0;
  EXPECT_EQ(tunerCheckTimeLimit(parent.get()), 0);
  EXPECT_EQ(parent->runStopRequested, 0);
  // The fixture owns the best and destroys it before the parent, which was declared earlier, so
  // the borrowed pointer must not outlive the test.
  parent->tunerBestSolve = nullptr;
}

}  // namespace
