// The weight update at local minima: nothing violated, two violated rows of
// one variable, and the rescale once a weight passes 1e10.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "host_model.h"
#include "solver_invariants.h"
#include "started_solver.h"

namespace {

using lstest::HostModel;
using lstest::StartedSolver;

constexpr double kMax = DBL_MAX;

TEST(LocalSearchWeights, ALocalMinimumWithNothingViolatedOnlyCounts) {
  for (int verbosity : {2, 3}) {
    HostModel host;
    host.variable(0, 10);
    const int r = host.row(-kMax, 5);
    host.linear(r, 0, 1);
    zorvan::LocalSearchParameters p;
    p.verbosity = verbosity;
    StartedSolver solver(host, {1}, p);
    solver->reset_move(0);
    const zorvan::Move move = solver->moves[0];
    const std::int64_t effort = solver->totalEffort;
    testing::internal::CaptureStdout();
    solver->update_weights();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), verbosity == 3 ? "Reached a local minimum.\n" : "");
    EXPECT_EQ(solver->localMinima, 1);
    EXPECT_EQ(solver->constraintData[0].weight, 1.0);
    EXPECT_EQ(solver->moves[0].score, move.score);
    EXPECT_EQ(solver->totalEffort, effort);
  }
}

// x >= 3 and x + y >= 5 both violated at x = y = 0: x's move gains the score
// change of each row; y, not computed, gains nothing.
TEST(LocalSearchWeights, AVariableInTwoViolatedRowsGetsTwoRaises) {
  HostModel host;
  host.variable(0, 10);
  host.variable(0, 10);
  const int a = host.row(3, kMax);
  host.linear(a, 0, 1);
  const int b = host.row(5, kMax);
  host.linear(b, 0, 1);
  host.linear(b, 1, 1);
  StartedSolver solver(host, {0, 0});
  solver->reset_move(0);
  solver->pending.remove(0);
  const zorvan::Move before = solver->moves[0];
  std::vector<double> moved = solver->values;
  moved[0] = before.value;
  double raises = 0.0;
  for (const zorvan::Constraint &row : solver.model.constraints) {
    raises += lstest::row_score(row, lstest::fresh_value(row, moved)) -
              lstest::row_score(row, lstest::fresh_value(row, solver->values));
  }
  solver->update_weights();
  EXPECT_EQ(solver->constraintData[0].weight, 2.0);
  EXPECT_EQ(solver->constraintData[1].weight, 2.0);
  EXPECT_DOUBLE_EQ(solver->moves[0].score, before.score + raises);
  EXPECT_EQ(solver->moves[0].violationDecrease, before.violationDecrease);
  EXPECT_EQ(solver->moves[1].score, 0.0);
  EXPECT_FALSE(solver->jumpComputed[1]);
  EXPECT_TRUE(lstest::solver_state_is_exact(*solver));
}

// Row 0 (x >= 3) is violated with weight 1e10 - 0.5; row 1 (y <= 0.5, y
// binary at 0) holds at weight 1. After the update row 0 is just above 1 and
// row 1 at 1e-10; x is computed again, y's score is in the new units.
TEST(LocalSearchWeights, TheRescaleKeepsScoresInOneUnit) {
  HostModel host;
  host.variable(0, 10);
  host.variable(0, 1, 2);
  const int a = host.row(3, kMax);
  host.linear(a, 0, 1);
  const int b = host.row(-kMax, 0.5);
  host.linear(b, 1, 1);
  StartedSolver solver(host, {0, 0});
  solver->constraintData[0].weight = 1e10 - 0.5;
  solver->reset_move(1);  // the flip to 1 violates row 1 by 0.5
  solver->pending.clear();
  const double y_score = solver->moves[1].score;
  ASSERT_NE(y_score, 0.0);
  solver->update_weights();
  EXPECT_GT(solver->constraintData[0].weight, 1.0);
  EXPECT_LT(solver->constraintData[0].weight, 1.0 + 1e-9);
  EXPECT_DOUBLE_EQ(solver->constraintData[1].weight, 1e-10);
  EXPECT_TRUE(solver->jumpComputed[0]);
  EXPECT_EQ(solver->moves[0].value, 3.0);
  EXPECT_DOUBLE_EQ(solver->moves[1].score, y_score * 1e-10);
  EXPECT_TRUE(lstest::solver_state_is_exact(*solver));
}

}  // namespace
