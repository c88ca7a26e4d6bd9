// The per-variable and per-row records of the Feasibility Jump moves.
#pragma once

#include <cstdint>

namespace zorvan {

// One variable's candidate move. The variable is in goodVariables exactly
// when score is positive.
struct Move {
  double value = 0.0;  // the jump value
  // Sum over the variable's rows of weight x (row score after - row score now).
  double score = 0.0;
  double violationDecrease = 0.0;  // the same sum without the weights
};

// A variable's coefficients in the quadratic row being changed.
struct CoupledVariableCoeff {
  double linear = 0.0;  // with bilinear terms of other variables at their values
  double square = 0.0;
  double coupling = 0.0;  // of the bilinear term with the variable being changed
};

// The correction of one move for one row's change (update_move_score).
struct MoveUpdate {
  std::int64_t variable = 0;
  std::int64_t constraint = 0;
  double linear = 0.0;
  double square = 0.0;
  double coupling = 0.0;
  double oldActivity = 0.0;
  double newActivity = 0.0;
  double oldValue = 0.0;  // of the variable being changed
  double newValue = 0.0;
};

// A quadratic row along one variable: g(t) = quadratic t^2 + linear t +
// constant is its activity minus its right-hand side when the variable is t.
struct QuadConstRoots {
  std::int32_t type = 0;  // the row's type
  double weight = 0.0;
  double quadratic = 0.0;
  double linear = 0.0;
  double constant = 0.0;
  double lowerRoot = 0.0;  // unrounded
  double upperRoot = 0.0;
  bool noRealRoot = false;
};

}  // namespace zorvan
