// One Feasibility Jump run on real models: where it stops and why, what it
// reports, the cutoff from the best known solution, the judgement on the
// main context and the repeatability of its choices.
#include "minlp/heuristics/localsearch/feasibility_jump.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <string>
#include <vector>

#include "jump_run.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"
#include "random_models.h"
#include "started_solver.h"
#include "support/model_builders.h"

namespace {

using lstest::from_point;
using lstest::JumpRun;
using zorvan::LocalSearchParameters;
using zorvan::LocalSearchResult;

const std::string kNotStarted = "The solve was not started.";
const std::string kStepLimit = "Reached the maximum number of iteration.";
const std::vector<double> kAllOnes(5, 1.0);

LocalSearchParameters start_mode(int mode) {
  LocalSearchParameters parameters;
  parameters.startMode = mode;
  return parameters;
}

// Every row x_i + x_(i+1) >= 1 of the five-cycle cover holds at x.
bool covers_the_cycle(const std::vector<double> &x) {
  if (x.size() != 5) return false;
  for (int i = 0; i < 5; ++i) {
    if (x[i] + x[(i + 1) % 5] < 1.0) return false;
  }
  return true;
}

double sum(const std::vector<double> &x) {
  double total = 0.0;
  for (double v : x) total += v;
  return total;
}

class CycleCoverRun : public ::testing::Test {
 protected:
  void SetUp() override { zvtest::buildCycleCover5(run.host.get()); }
  JumpRun run;
};

// From the upper bounds nothing is violated: the point is taken at step 0,
// after the first evaluation of the ten terms, and no variable moves.
TEST_F(CycleCoverRun, AStartThatViolatesNothingStopsAtStepZero) {
  const LocalSearchResult r = run.run(start_mode(zorvan::kUpperBoundStart));
  EXPECT_EQ(r.solution, kAllOnes);
  EXPECT_EQ(r.numberOfIterations, 0);
  EXPECT_EQ(r.totalEffort, 10);
  EXPECT_EQ(r.terminationReason, kNotStarted);
  EXPECT_EQ(r.initialNumberViolated, 0);
  EXPECT_EQ(r.finalNumberViolated, 0);
  EXPECT_EQ(r.objectiveValue, 5.0);
  EXPECT_EQ(r.feasibilityError, 0.0);
}

TEST_F(CycleCoverRun, FromTheLowerBoundsItFindsACover) {
  const LocalSearchResult r = run.run(start_mode(zorvan::kLowerBoundStart));
  EXPECT_EQ(r.initialNumberViolated, 5);
  EXPECT_EQ(r.finalNumberViolated, 0);
  ASSERT_TRUE(covers_the_cycle(r.solution));
  EXPECT_EQ(r.objectiveValue, sum(r.solution));
  EXPECT_GE(r.objectiveValue, 3.0);
  EXPECT_GE(r.numberOfIterations, 3);  // one variable per step, at least three at 1
  EXPECT_EQ(r.feasibilityError, 0.0);
}

// Without a step no point is reported, even one that violates nothing.
TEST_F(CycleCoverRun, NoStepsKeepTheInitialReport) {
  for (int mode : {zorvan::kLowerBoundStart, zorvan::kUpperBoundStart}) {
    SCOPED_TRACE(mode);
    LocalSearchParameters parameters = start_mode(mode);
    parameters.maxIterations = 0;
    const LocalSearchResult r = run.run(parameters);
    EXPECT_EQ(r.numberOfIterations, -1);
    EXPECT_EQ(r.terminationReason, kNotStarted);
    EXPECT_TRUE(r.solution.empty());
    EXPECT_EQ(r.objectiveValue, DBL_MAX);
    EXPECT_EQ(r.feasibilityError, -1.0);
  }
}

// A point that violates no row is kept whatever limit would end the search
// at the same step: an exhausted effort, a stop request, the last step.
TEST_F(CycleCoverRun, APointOfTheModelIsNeverDroppedForALimit) {
  struct Case {
    const char *what;
    std::vector<double> start;
    int effort_factor;
    int max_iterations;
    bool stop_request;
    std::int64_t steps;
    std::string reason;
  };
  const std::vector<double> one_violated{1, 0, 1, 0, 0};  // x3 + x4 >= 1 fails
  const Case cases[] = {
      {"effort limit", kAllOnes, 0, 100, false, 0, kNotStarted},
      {"stop request", kAllOnes, 100, 100, true, 0, kNotStarted},
      {"last allowed step", one_violated, 100, 1, false, 1, kStepLimit},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    JumpRun fresh;
    zvtest::buildCycleCover5(fresh.host.get());
    fresh.start();
    if (c.stop_request) fresh.machine().request_stop();
    LocalSearchParameters parameters = from_point(c.start);
    parameters.effortFactor = c.effort_factor;
    parameters.maxIterations = c.max_iterations;
    const LocalSearchResult r = fresh.run(parameters);
    EXPECT_TRUE(covers_the_cycle(r.solution));
    EXPECT_EQ(r.numberOfIterations, c.steps);
    EXPECT_EQ(r.terminationReason, c.reason);
    EXPECT_EQ(r.finalNumberViolated, 0);
    EXPECT_EQ(r.objectiveValue, sum(r.solution));
  }
}

TEST_F(CycleCoverRun, AStopRequestEndsASearchWithViolatedRows) {
  run.start();
  run.machine().request_stop();
  const LocalSearchResult r = run.run(start_mode(zorvan::kLowerBoundStart));
  EXPECT_EQ(r.terminationReason, "time limit exceeded.");
  EXPECT_EQ(r.numberOfIterations, 0);
  EXPECT_EQ(r.finalNumberViolated, 5);
  EXPECT_TRUE(r.solution.empty());
  EXPECT_EQ(r.feasibilityError, -1.0);
}

// The cutoff row comes only from a feasible best solution: (1 - 0.02) 4
// leaves the start at the upper bounds one violated row; an infeasible best
// (a MIP start the model rejects) gives none, not sum x <= -102.
TEST_F(CycleCoverRun, TheCutoffComesFromAFeasibleBestSolutionOnly) {
  struct Case {
    const char *what;
    std::vector<double> x;
    std::vector<double> c;
    double objective;
    bool feasible;
    int violated;
  };
  const Case cases[] = {{"no solution", {}, {}, 0.0, false, 0},
                        {"feasible 4", {1, 1, 1, 1, 0}, {2, 2, 2, 1, 1}, 4.0, true, 1},
                        {"infeasible -100", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, -100.0, false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    JumpRun fresh;
    zvtest::buildCycleCover5(fresh.host.get());
    if (!c.x.empty()) fresh.offer(c.x, c.c, c.objective, c.feasible);
    const LocalSearchResult r = fresh.run(start_mode(zorvan::kUpperBoundStart));
    EXPECT_EQ(r.initialNumberViolated, c.violated);
    ASSERT_TRUE(covers_the_cycle(r.solution));
    if (c.feasible) {
      EXPECT_LE(r.objectiveValue, 3.0);  // sum x <= 3.92 on binaries
    }
  }
}

// The sub-problem lacks the main context's row x3 + x4 >= 1: its point is
// reported with the main context's verdict, feasibility error 1 and no
// objective.
TEST_F(CycleCoverRun, APointTheMainContextRejectsKeepsNoObjective) {
  zvtest::ContextFixture sub;
  zvtest::variables(sub.get(), std::vector<double>(5, 0.0), std::vector<double>(5, 1.0), {});
  ASSERT_EQ(ZV_set_var_types_all(sub.get(), std::vector<int>(5, ZVL_VARTYPE_BINARY).data()), 0);
  ASSERT_EQ(ZV_add_cons(sub.get(), 4, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnds_all(sub.get(), std::vector<double>(4, 1.0).data()), 0);
  for (int i : {0, 1, 2, 4}) zvtest::linearRow(sub.get(), i == 4 ? 3 : i, {i, (i + 1) % 5}, {1.0, 1.0});
  const LocalSearchResult r = run.run(from_point({1, 0, 1, 0, 0}), sub.get());
  EXPECT_EQ(r.solution, (std::vector<double>{1, 0, 1, 0, 0}));
  EXPECT_EQ(r.numberOfIterations, 0);
  EXPECT_EQ(r.feasibilityError, 1.0);
  EXPECT_EQ(r.objectiveValue, DBL_MAX);
}

// 100 rows over ten binaries, sum >= 6 and sum <= 4 in turn: 1,000 terms and
// no solution. The search stops at the first step whose effort passes
// 100 x 1,000; one step fewer stays within it.
TEST(FeasibilityJumpEffort, TotalEffortStopsTheSearchOnceItPassesTheFactorTimesTheTerms) {
  JumpRun run;
  for (int j = 0; j < 10; ++j) run.host.variable(0, 1, 2);
  for (int i = 0; i < 100; ++i) {
    const int r = i % 2 == 0 ? run.host.row(6, DBL_MAX) : run.host.row(-DBL_MAX, 4);
    for (int j = 0; j < 10; ++j) run.host.linear(r, j, 1.0);
  }
  const LocalSearchResult r = run.run({});
  EXPECT_EQ(r.terminationReason, "total effort too big");
  EXPECT_GT(r.totalEffort, 100000);
  EXPECT_GT(r.numberOfIterations, 0);
  EXPECT_GT(r.finalNumberViolated, 0);
  EXPECT_TRUE(r.solution.empty());
  LocalSearchParameters shorter;
  shorter.maxIterations = static_cast<std::int32_t>(r.numberOfIterations - 1);
  const LocalSearchResult s = run.run(shorter);
  EXPECT_EQ(s.terminationReason, kStepLimit);
  EXPECT_EQ(s.numberOfIterations, shorter.maxIterations);
  EXPECT_LE(s.totalEffort, 100000);
}

// Two rows x1 + x2 + x3 = 1.5 and x4 + x5 + x6 = 1.5 over binaries are
// violated at every point, and from (1, 0, 0, 1, 0, 0) no flip ever lowers
// the weighted violation: every step is a local minimum, raises both
// weights by one and moves a variable of one of them, each row in turn at
// random.
TEST(FeasibilityJumpLocalMinimum, EveryStepRaisesTheWeightsAndMovesAVariableOfAViolatedRow) {
  JumpRun run;
  for (int j = 0; j < 6; ++j) run.host.variable(0, 1, 2);
  for (int i = 0; i < 2; ++i) {
    const int r = run.host.row(1.5, 1.5);
    for (int j = 3 * i; j < 3 * i + 3; ++j) run.host.linear(r, j, 1.0);
  }
  run.start();
  lstest::StartedSolver solver(run.host, {1, 0, 0, 1, 0, 0});
  zorvan::LocalSearchResult result;
  bool moved_in_row[2] = {false, false};
  for (std::int64_t step = 0; step < 40; ++step) {
    ASSERT_TRUE(solver->check_stop(step, result, run.machine()));
    ASSERT_EQ(solver->violated.size(), 2u);
    const std::int64_t minima = solver->localMinima;
    const double weights = solver->constraintData[0].weight + solver->constraintData[1].weight;
    const std::int64_t v = solver->choose_variable(step);
    EXPECT_EQ(solver->localMinima, minima + 1);
    EXPECT_EQ(solver->constraintData[0].weight + solver->constraintData[1].weight, weights + 2.0);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    moved_in_row[v / 3] = true;
    solver->move_variable(v);
  }
  EXPECT_TRUE(moved_in_row[0]);
  EXPECT_TRUE(moved_in_row[1]);
}

// With binaryCliques, moving x0 to 1 in x0 + x1 <= 1 takes x1, at 1, to 0.
TEST(FeasibilityJumpMove, TheCliqueRuleTakesTheConflictingBinaryToZero) {
  for (bool cliques : {false, true}) {
    SCOPED_TRACE(cliques);
    lstest::HostModel host;
    host.variable(0, 1, 2);
    host.variable(0, 1, 2);
    const int pair = host.row(-DBL_MAX, 1);
    host.linear(pair, 0, 1.0);
    host.linear(pair, 1, 1.0);
    host.linear(host.row(1, DBL_MAX), 0, 1.0);
    LocalSearchParameters parameters;
    parameters.binaryCliques = cliques;
    lstest::StartedSolver solver(host, {0, 1}, parameters);
    solver->reset_move(0);
    solver->move_variable(0);
    EXPECT_EQ(solver->values, (std::vector<double>{1, cliques ? 0.0 : 1.0}));
    EXPECT_EQ(solver->violated.size(), cliques ? 0u : 1u);
    EXPECT_FALSE(solver->goodVariables.contains(0));
  }
}

// The same model and set give the same search: same steps, effort and point.
TEST(FeasibilityJumpRepeatability, TwoRunsMakeTheSameChoices) {
  int long_runs = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    JumpRun run;
    std::mt19937_64 rng(seed);
    lstest::add_random_model(run.host, rng, 20, 16);
    for (const LocalSearchParameters &set : zorvan::make_local_search_parameters(run.host.get())) {
      LocalSearchParameters parameters = set;
      parameters.maxIterations = 400;
      const LocalSearchResult a = run.run(parameters);
      const LocalSearchResult b = run.run(parameters);
      EXPECT_EQ(a.numberOfIterations, b.numberOfIterations);
      EXPECT_EQ(a.totalEffort, b.totalEffort);
      EXPECT_EQ(a.terminationReason, b.terminationReason);
      EXPECT_EQ(a.finalNumberViolated, b.finalNumberViolated);
      EXPECT_EQ(a.solution, b.solution);
      if (a.numberOfIterations > 10) ++long_runs;
    }
  }
  EXPECT_GT(long_runs, 5);
}

}  // namespace
