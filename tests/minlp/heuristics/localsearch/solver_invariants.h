// The state of a local-search solver against a recomputation from scratch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace lstest {

// Each activity equals a fresh evaluation of its row; the violated rows,
// their positions and the violated-row counts equal a brute-force count at
// the stored activities; every computed move's score and violationDecrease
// equal the sums of weight x score change and of score change over the rows
// of its variable, recomputed at its stored value (relative 1e-9);
// goodVariables holds exactly the computed moves with a positive score and
// pending only moves not computed. The move of skip is not compared (the
// variable just changed, before its move is computed again).
testing::AssertionResult solver_state_is_exact(const zorvan::LocalSearchSolver &solver, std::int64_t skip = -1);

// A row's score, -violation, from its definition.
double row_score(const zorvan::Constraint &row, double activity);

// A row's value at values, term by term.
double fresh_value(const zorvan::Constraint &row, const std::vector<double> &values);

}  // namespace lstest
