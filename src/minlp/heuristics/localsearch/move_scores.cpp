// The score of a move and its upkeep: a move computed from scratch, the
// correction of one move for one row's change, and the set of improving
// moves. A NaN score after a correction raises an invalid-argument error.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "minlp/heuristics/localsearch/local_search_rows.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

double LocalSearchSolver::reset_move(std::int64_t j) {
  const Variable &variable = model.variables[j];
  Move &move = moves[j];
  const double x = values[j];
  if (variable.type == kBinaryVariable) {
    move.value = 1.0 - x;
  } else {
    move.value = compute_jump_value(j);
    totalEffort += static_cast<std::int64_t>(variable.rows.size());
  }
  const double d = move.value - x;
  move.score = 0.0;
  move.violationDecrease = 0.0;
  for (const VariableRowCoefficients &record : variable.rows) {
    const Constraint &row = model.constraints[record.row];
    const ConstraintData &data = constraintData[record.row];
    const double moved = moved_activity(record, values, data.activity, x, d);
    const double delta = constraint_score(row, moved) - constraint_score(row, data.activity);
    move.score += data.weight * delta;
    move.violationDecrease += delta;
  }
  update_good_var(j);
  jumpComputed[j] = true;
  return move.score;
}

void LocalSearchSolver::update_good_var(std::int64_t k) {
  if (moves[k].score > 0.0) {
    goodVariables.insert(k);
  } else {
    goodVariables.remove(k);
  }
}

void LocalSearchSolver::update_move_score(const MoveUpdate &u) {
  const Constraint &row = model.constraints[u.constraint];
  if (row.linear && u.square != 0.0 && u.coupling != 0.0) {
    throw std::logic_error("In update_move_score Constraint is linear but has quad term\n");
  }
  Move &move = moves[u.variable];
  const double x = values[u.variable];
  const double d = move.value - x;
  const double own = u.square * (2.0 * x * d + d * d);
  // The row's value that k's move would give before and after the change.
  const double old_moved = u.oldActivity + own + (u.linear + u.coupling * u.oldValue) * d;
  const double new_moved = u.newActivity + own + (u.linear + u.coupling * u.newValue) * d;
  const double delta = (constraint_score(row, new_moved) - constraint_score(row, u.newActivity)) -
                       (constraint_score(row, old_moved) - constraint_score(row, u.oldActivity));
  move.score += constraintData[u.constraint].weight * delta;
  move.violationDecrease += delta;
  if (std::isnan(move.score)) {
    std::printf("Modifying move for var %ld \n", static_cast<long>(u.variable));
    std::printf(" old lhs %f, new lhs %f\n", u.oldActivity, u.newActivity);
    std::printf(" old mod lhs %f, new mod lhs %f\n", old_moved, new_moved);
    std::printf(" current value %f, move value %f\n", x, move.value);
    throw std::invalid_argument("Feasibility Jump: In modifyMove move.score is nan");
  }
}

}  // namespace zorvan
