// Value changes on small models: a change to the current value, a row moving
// within its tolerance, and the conflicting binaries of a move to 1.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

#include "host_model.h"
#include "random_models.h"
#include "solver_invariants.h"
#include "started_solver.h"

namespace {

using lstest::HostModel;
using lstest::StartedSolver;
using zorvan::LocalSearchSolver;

constexpr double kMax = DBL_MAX;

// Everything set_value may change, but the effort.
struct Snapshot {
  explicit Snapshot(const LocalSearchSolver &s)
      : values(s.values), violated(s.violated), good(s.goodVariables.begin(), s.goodVariables.end()),
        pending(s.pending.begin(), s.pending.end()) {
    for (const auto &d : s.constraintData) rows.push_back({d.weight, d.activity, static_cast<double>(d.violatedPosition)});
    for (const auto &m : s.moves) moves.push_back({m.value, m.score, m.violationDecrease});
    for (std::size_t k = 0; k < s.values.size(); ++k) counts.push_back(s.violatedRowCount.get(static_cast<std::int64_t>(k)));
  }
  bool operator==(const Snapshot &o) const {
    return values == o.values && violated == o.violated && good == o.good && pending == o.pending && rows == o.rows &&
           moves == o.moves && counts == o.counts;
  }
  std::vector<double> values;
  std::vector<std::int64_t> violated, good, pending, counts;
  std::vector<std::vector<double>> rows, moves;
};

TEST(LocalSearchSetValue, SettingAVariableToItsOwnValueChangesNothing) {
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    HostModel host;
    lstest::add_random_model(host, rng, 6, 6);
    zorvan::LocalSearchParameters p;
    p.startMode = 2;
    p.randomStartSeed = static_cast<int>(seed);
    zorvan::LocalSearchModel model = host.build(p);
    LocalSearchSolver solver(model, p);
    solver.initialise();
    for (std::size_t j = 0; j < model.variables.size(); ++j) solver.reset_move(static_cast<std::int64_t>(j));
    solver.pending.clear();
    for (std::size_t j = 0; j < model.variables.size(); ++j) {
      const Snapshot before(solver);
      solver.set_value(static_cast<std::int64_t>(j), solver.values[j]);
      EXPECT_TRUE(Snapshot(solver) == before) << "variable " << j;
    }
  }
}

// x + y <= 1 with tolerance 1e-3 at x = y = 0.5, and x >= 0.8 violated: x
// moves to 0.5005. The first row stays satisfied, the counts stay as they
// were, while y's move (to 0) now removes the small violation and becomes
// improving.
TEST(LocalSearchSetValue, ARowWithinItsToleranceKeepsItsCountsWhileScoresFollow) {
  HostModel host;
  host.variable(0, 1);
  host.variable(0, 1);
  const int r = host.row(-kMax, 1);
  host.linear(r, 0, 1);
  host.linear(r, 1, 1);
  ASSERT_EQ(ZV_set_con_feastol(host.get(), r, 1e-3), 0);
  const int s = host.row(0.8, kMax);
  host.linear(s, 0, 1);
  StartedSolver solver(host, {0.5, 0.5});
  solver->reset_move(0);
  solver->reset_move(1);
  solver->pending.clear();
  EXPECT_EQ(solver->moves[1].value, 0.0);
  EXPECT_EQ(solver->moves[1].score, 0.0);
  EXPECT_FALSE(solver->goodVariables.contains(1));
  ASSERT_EQ(solver->violated, std::vector<std::int64_t>{1});
  solver->set_value(0, 0.5005);
  EXPECT_EQ(solver->violated, std::vector<std::int64_t>{1});
  EXPECT_EQ(solver->violatedRowCount.get(0), 1);
  EXPECT_EQ(solver->violatedRowCount.get(1), 0);
  EXPECT_EQ(solver->pending.count, 0);
  EXPECT_NEAR(solver->moves[1].score, 5e-4, 1e-12);
  EXPECT_TRUE(solver->goodVariables.contains(1));
  EXPECT_TRUE(lstest::solver_state_is_exact(*solver, 0));
}

// Binaries a..f; a moves to 1. Conflicts: a + b <= 1 and a + c <= 1.5 and
// a + 0.5 d <= 1.2 (b also in a second such row, listed once); not f (at 0),
// not e (negative coefficient), not g (a + g <= 2 holds), not a >= row.
TEST(LocalSearchSetValue, AMoveToOneListsTheConflictingBinaries) {
  for (bool cliques : {true, false}) {
    SCOPED_TRACE(testing::Message() << "binaryCliques " << cliques);
    HostModel host;
    for (int j = 0; j < 7; ++j) host.variable(0, 1, 2);
    auto row = [&](double lo, double up, std::vector<std::pair<int, double>> terms) {
      const int r = host.row(lo, up);
      for (const auto &[v, c] : terms) host.linear(r, v, c);
    };
    row(-kMax, 1, {{0, 1}, {1, 1}});
    row(-kMax, 1.5, {{0, 1}, {2, 1}});
    row(-kMax, 1.2, {{0, 1}, {3, 0.5}, {1, 1}});
    row(-kMax, 1, {{0, 1}, {5, 1}});
    row(-kMax, 1, {{0, 1}, {4, -1}});
    row(-kMax, 2, {{0, 1}, {6, 1}});
    row(1, kMax, {{0, 1}, {1, 1}, {2, 1}});
    zorvan::LocalSearchParameters p;
    p.binaryCliques = cliques;
    StartedSolver solver(host, {0, 1, 1, 1, 1, 0, 1}, p);
    solver->set_value(0, 1.0);
    EXPECT_EQ(solver->cliqueList, (cliques ? std::vector<std::int64_t>{1, 2, 3} : std::vector<std::int64_t>{}));
    solver->cliqueList.clear();
    solver->set_value(0, 1.0);  // no move
    EXPECT_TRUE(solver->cliqueList.empty());
  }
}

}  // namespace
