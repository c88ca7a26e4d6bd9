// The solver's construction, start values and first evaluation of the rows.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "host_model.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"
#include "random_models.h"
#include "solver_invariants.h"

namespace {

using lstest::HostModel;
using zorvan::LocalSearchModel;
using zorvan::LocalSearchParameters;
using zorvan::LocalSearchSolver;

// Marks a missing bound when passed as lo or up.
constexpr double kMax = DBL_MAX;

// The type is 0 for continuous, 1 for integer and 2 for binary. add_variable takes it first,
// whereas the initialisers here put it last.
struct Bounds {
  double lo;
  double up;
  int type;
};

// Start values of one variable per entry of bounds.
std::vector<double> start_values(const std::vector<Bounds> &bounds, LocalSearchParameters parameters) {
  LocalSearchModel model;
  for (const Bounds &b : bounds) model.add_variable(b.type, b.lo, b.up);
  LocalSearchSolver solver(model, parameters);
  solver.initialise();
  return solver.values;
}

// Mode 0 starts at lower bounds, 1 at upper bounds and 2 at random values; the seed matters only
// for mode 2.
LocalSearchParameters with_start_mode(int mode, int seed = 53) {
  LocalSearchParameters p;
  p.startMode = mode;
  p.randomStartSeed = seed;
  return p;
}

// Where the wanted bound is missing, the start is the point of the range nearest to 0: (-inf, -5]
// gives -5, (-inf, 3] gives 0, and in mode 1 [2, inf) gives 2. A given start point is clipped to
// the bounds instead, so 12 becomes 10 and -3 becomes 0 in [0, 10].
TEST(LocalSearchStart, BoundStartsAndStartPoints) {
  EXPECT_EQ(start_values({{-kMax, -5, 0}, {-kMax, 3, 0}, {2, 7, 1}, {-kMax, kMax, 0}}, with_start_mode(0)),
            (std::vector<double>{-5, 0, 2, 0}));
  EXPECT_EQ(start_values({{2, kMax, 0}, {-4, kMax, 0}, {1, 6, 1}, {-kMax, kMax, 0}}, with_start_mode(1)),
            (std::vector<double>{2, 0, 6, 0}));
  LocalSearchParameters p;
  p.startPoint = {12, -3, 4};
  EXPECT_EQ(start_values({{0, 10, 0}, {0, 10, 0}, {0, 10, 1}}, p), (std::vector<double>{10, 0, 4}));
}

// Free variables draw from [-1000, 1000). A half-open range lying wholly beyond that interval
// leaves its finite bound as the start, hence exactly 5000 and -5000. Integer draws stay on the
// whole numbers inside fractional bounds, so [-2.5, 7.9] yields -2 to 7.
TEST(LocalSearchStart, RandomStartsStayInTheirRanges) {
  std::set<double> integers;
  double lowest = kMax;
  double highest = -kMax;
  for (int seed = 0; seed < 200; ++seed) {
    const std::vector<double> v =
        start_values({{-kMax, kMax, 0}, {-2.5, 7.9, 1}, {5000, kMax, 0}, {-kMax, -5000, 1}, {0, 1, 2}},
                     with_start_mode(2, seed));
    EXPECT_GE(v[0], -1000.0);
    EXPECT_LT(v[0], 1000.0);
    lowest = std::min(lowest, v[0]);
    highest = std::max(highest, v[0]);
    EXPECT_EQ(v[1], std::round(v[1]));
    integers.insert(v[1]);
    EXPECT_EQ(v[2], 5000.0);
    EXPECT_EQ(v[3], -5000.0);
    EXPECT_TRUE(v[4] == 0.0 || v[4] == 1.0);
  }
  // Both ends must turn up, which catches a range that is one short. With 200 uniform draws, a
  // given one of the ten values is missed with a chance of about 0.9^200, below 1e-9.
  EXPECT_EQ(integers, (std::set<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_LT(lowest, -900.0);
  EXPECT_GT(highest, 900.0);
}

// Crossed integer bounds give nothing to draw from: the start is the lower end.
TEST(LocalSearchStart, CrossedIntegerBoundsDrawNothing) {
  EXPECT_EQ(start_values({{4, 3, 1}}, with_start_mode(2)), (std::vector<double>{4}));
}

// "random1" and "random2" differ only in the seed of the 32-bit engine;
// "lb" and "ub" leave that engine untouched. The 64-bit engine takes the
// seed widened with its sign.
TEST(LocalSearchStart, EnginesAndTheirSeeds) {
  // Six continuous draws make it practically impossible for two different seeds to agree by
  // chance.
  const std::vector<Bounds> bounds(6, Bounds{-10, 10, 0});
  EXPECT_NE(start_values(bounds, with_start_mode(2, 0)), start_values(bounds, with_start_mode(2, 53)));
  EXPECT_EQ(start_values(bounds, with_start_mode(2, 53)), start_values(bounds, with_start_mode(2, 53)));
  LocalSearchModel model;
  for (const Bounds &b : bounds) model.add_variable(b.type, b.lo, b.up);
  for (int mode : {0, 1}) {
    LocalSearchParameters p = with_start_mode(mode, 0);
    p.seed = -2;
    LocalSearchSolver solver(model, p);
    solver.initialise();
    // 5489 is the default seed of std::mt19937. Engine equality compares the whole state, so this
    // shows that the engine was neither seeded with the given 0 nor drawn from.
    EXPECT_TRUE(solver.engine32 == std::mt19937(5489)) << mode;
    // This is -2 sign-extended to 64 bits; widening it as an unsigned 32-bit value would give
    // 0x00000000FFFFFFFE and another sequence.
    EXPECT_TRUE(solver.engine64 == std::mt19937_64(0xFFFFFFFFFFFFFFFEull)) << mode;
  }
}

// The first group of checks reads the state left by the constructor, where the largest double and
// the largest 32-bit int stand for "nothing found yet". The second group follows initialise, which
// sizes the per-variable arrays; without rows nothing can be violated.
TEST(LocalSearchStart, SolverStartsWithTheTableValues) {
  LocalSearchModel model;
  model.add_variable(0, 0, 1);
  LocalSearchParameters p;
  p.verbosity = 2;
  LocalSearchSolver solver(model, p);
  EXPECT_EQ(solver.verbosity, 2);
  EXPECT_EQ(solver.objectiveValue, DBL_MAX);
  EXPECT_EQ(solver.fewestViolated, 2147483647);
  EXPECT_EQ(solver.stopStep, -1);
  EXPECT_EQ(solver.status, "The solve was not started.");
  EXPECT_EQ(solver.weightIncrement, 1.0);
  solver.initialise();
  EXPECT_EQ(solver.moves.size(), 1u);
  EXPECT_EQ(solver.jumpComputed, std::vector<bool>{false});
  EXPECT_EQ(solver.variableAccumulator, std::vector<double>{0.0});
  EXPECT_TRUE(solver.violated.empty());
  EXPECT_EQ(solver.initialViolated, 0);
}

// The errors must come from initialise: the constructor is called outside the try block, so an
// exception there would fail the test. Each case breaks one condition, and the exact message tells
// which check fired.
TEST(LocalSearchStart, BadInputIsRefused) {
  struct Case {
    int variables;
    LocalSearchParameters parameters;
    const char *message;
  };
  LocalSearchParameters short_point;
  short_point.startPoint = {1.0};
  LocalSearchParameters bad_mode;
  bad_mode.startMode = 3;
  const std::vector<Case> cases = {
      {0, {}, "Feasibility Jump: No variable in the problem"},
      {2, short_point, "Feasibility Jump: the start point does not hold one value per variable"},
      {1, bad_mode, "Feasibility Jump: the start mode must be 0, 1 or 2"},
  };
  for (const Case &c : cases) {
    LocalSearchModel model;
    for (int j = 0; j < c.variables; ++j) model.add_variable(0, 0, 1);
    LocalSearchParameters p = c.parameters;
    LocalSearchSolver solver(model, p);
    try {
      solver.initialise();
      // Non-fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// A row without terms has its right-hand side as activity: never violated.
TEST(LocalSearchStart, ARowWithoutTermsIsNeverViolated) {
  HostModel host;
  host.variable(0, 10);
  int r = host.row(-kMax, -1);
  host.linear(r, 0, 1);
  // The coefficients 1 and -1 on the same variable cancel, which leaves the row without terms. It
  // stays in the model, and its activity is -1 rather than the 0 that would break the upper bound
  // of -1.
  host.linear(r, 0, -1);
  LocalSearchModel model = host.build();
  ASSERT_EQ(model.constraints.size(), 1u);
  LocalSearchParameters p;
  LocalSearchSolver solver(model, p);
  solver.initialise();
  EXPECT_EQ(solver.constraintData[0].activity, -1.0);
  EXPECT_TRUE(solver.violated.empty());
}

// Rows evaluated from scratch at the start point: the activities, the
// violated rows, their positions and the violated-row counts (the state
// checker), and the pending variables, those of the violated rows.
TEST(LocalSearchStart, FirstEvaluationAgreesWithABruteForceCount) {
  std::size_t violated_rows = 0;
  std::size_t rows = 0;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    HostModel host;
    lstest::add_random_model(host, rng, 8, 10);
    LocalSearchModel model = host.build();
    // The remainder cycles through the three start modes, ten seeds each.
    LocalSearchParameters p = with_start_mode(static_cast<int>(seed % 3), static_cast<int>(seed));
    LocalSearchSolver solver(model, p);
    solver.initialise();
    // No move has been computed yet, so the checker covers rows, positions and counts here, and of
    // the moves only that none is listed as good.
    EXPECT_TRUE(lstest::solver_state_is_exact(solver));
    std::set<std::int64_t> in_violated_rows;
    for (std::int64_t r : solver.violated) {
      for (const auto &t : model.constraints[r].terms) {
        in_violated_rows.insert(t.first);
        if (t.second != -1) in_violated_rows.insert(t.second);
      }
    }
    // Variables that occur only in satisfied rows must not be pending.
    EXPECT_EQ(std::set<std::int64_t>(solver.pending.begin(), solver.pending.end()), in_violated_rows);
    EXPECT_EQ(solver.initialViolated, static_cast<std::int64_t>(solver.violated.size()));
    EXPECT_EQ(solver.goodVariables.count, 0);
    // The first evaluation is charged exactly one unit of effort per linear term of the model.
    EXPECT_EQ(solver.totalEffort, model.linearTermCount);
    violated_rows += solver.violated.size();
    rows += model.constraints.size();
  }
  // Guards against a vacuous test: if nearly all rows held, or nearly all failed, the comparisons
  // above would exercise one branch only.
  EXPECT_GT(violated_rows, rows / 5);  // the models hold and fail rows alike
  EXPECT_LT(violated_rows, rows * 4 / 5);
}

}  // namespace
