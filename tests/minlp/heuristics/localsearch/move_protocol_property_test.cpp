// Random models driven by random sequences of the search's operations: a
// variable set to its move value or to any value of its type and its move
// computed again, the pending moves computed, the weights raised at local
// minima (some runs crossing a rescale). After every operation the solver's
// state must equal a recomputation from scratch.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

#include "host_model.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"
#include "random_models.h"
#include "solver_invariants.h"

namespace {

using zorvan::LocalSearchModel;
using zorvan::LocalSearchParameters;
using zorvan::LocalSearchSolver;

constexpr double kPresetWeight = 1e10 - 2.5;  // a few local minima from the rescale

double random_value(const zorvan::Variable &v, std::mt19937_64 &rng) {
  if (v.type == 2) return static_cast<double>(rng() % 2);
  const double lo = v.lowerBound > -DBL_MAX ? v.lowerBound : -6.0;
  const double up = v.upperBound < DBL_MAX ? v.upperBound : 6.0;
  if (v.type == 1) {
    return static_cast<double>(std::uniform_int_distribution<long>(static_cast<long>(lo), static_cast<long>(up))(rng));
  }
  return std::uniform_real_distribution<double>(lo, up)(rng);
}

void compute_pending(LocalSearchSolver &solver) {
  const std::vector<std::int64_t> members(solver.pending.begin(), solver.pending.end());
  for (std::int64_t x : members) solver.reset_move(x);
  solver.pending.clear();
}

TEST(LocalSearchMoves, RandomOperationSequencesKeepTheStateExact) {
  int rescaled_runs = 0;
  std::int64_t local_minima = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    lstest::HostModel host;
    lstest::add_random_model(host, rng, 4 + static_cast<int>(rng() % 7), 3 + static_cast<int>(rng() % 8));
    LocalSearchParameters parameters;
    parameters.startMode = static_cast<int>(rng() % 3);
    parameters.randomStartSeed = static_cast<int>(seed);
    parameters.binaryCliques = seed % 2 == 0;
    LocalSearchModel model = host.build(parameters);
    LocalSearchSolver solver(model, parameters);
    solver.initialise();
    const bool preset = seed % 3 == 0;
    if (preset) {
      for (auto &data : solver.constraintData) data.weight = kPresetWeight - static_cast<double>(rng() % 3);
    }
    ASSERT_TRUE(lstest::solver_state_is_exact(solver));
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const auto op = rng() % 10;
      if (op < 6) {
        const auto j = static_cast<std::int64_t>(rng() % model.variables.size());
        if (!solver.jumpComputed[j]) {  // as the variable choice does
          solver.reset_move(j);
          solver.pending.remove(j);
        }
        const double x = rng() % 2 == 0 ? solver.moves[j].value : random_value(model.variables[j], rng);
        solver.set_value(j, x);
        ASSERT_TRUE(lstest::solver_state_is_exact(solver, j));
        solver.reset_move(j);
      } else if (op < 8) {
        compute_pending(solver);
      } else {
        compute_pending(solver);
        ASSERT_TRUE(lstest::solver_state_is_exact(solver));
        solver.update_weights();
      }
      ASSERT_TRUE(lstest::solver_state_is_exact(solver));
    }
    local_minima += solver.localMinima;
    if (preset && solver.constraintData[0].weight < 1e9) ++rescaled_runs;
  }
  EXPECT_GE(rescaled_runs, 5);
  EXPECT_GT(local_minima, 500);
}

}  // namespace
