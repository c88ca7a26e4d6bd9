// One variable's change and everything that depends on it: the activities of
// its rows, the violated rows and their positions, the violated-row counts,
// the pending variables and the scores of the computed moves sharing a
// changed row. Broken counts and a linear row with a product raise errors.
#include <cstdio>
#include <stdexcept>

#include "minlp/heuristics/localsearch/local_search_rows.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

// Carries one variable's new value through the solver's shared state. For each row of the
// variable, set_value shifts the activity, update_violated then adjusts the violated list, and
// RowChange uses the resulting transition to adjust the counts and pending variables before
// checking them. Computed moves of the row's other variables are corrected by update_move_score
// rather than rebuilt. The moved variable's own move is left for the caller to recompute, as
// move_variable does with reset_move.
enum class Transition { kUnchanged, kBecameViolated, kBecameSatisfied };

const char *const kCountAboveRows =
    "Occurence of a variable is greater than the number of constraints of the variables";

// The occurrence and check rules of one variable of a changed row.
class RowChange {
 public:
  RowChange(LocalSearchSolver &solver, Transition transition) : solver_(solver), transition_(transition) {}

  // Must run once per distinct variable of the row, otherwise the count drifts from the number of
  // violated rows holding v.
  void count(std::int64_t v) {
    IndexMap<std::int64_t> &counts = solver_.violatedRowCount;
    const std::int64_t n = counts.get(v);
    if (transition_ == Transition::kBecameSatisfied) {
      if (n > 0) counts.set(v, n - 1);
    } else if (transition_ == Transition::kBecameViolated) {
      counts.set(v, n + 1);
      // A computed move is corrected in place instead; choose_variable throws if a pending
      // variable already has one.
      if (!solver_.jumpComputed[v]) solver_.pending.insert(v);
    }
  }

  // The row is linear or quadratic, which only changes the printed line.
  void check(std::int64_t v, bool linear_row) const {
    const std::int64_t n = solver_.violatedRowCount.get(v);
    const auto rows = static_cast<std::int64_t>(solver_.model.variables[v].rows.size());
    if (n > rows) {
      if (linear_row) {
        std::printf("Occurence = %li, number of constraint = %li for variable %li\n", static_cast<long>(n),
                    static_cast<long>(rows), static_cast<long>(v));
      } else {
        std::printf("Occurence %li and number of const %li\n", static_cast<long>(n), static_cast<long>(rows));
      }
      throw std::logic_error(kCountAboveRows);
    }
    // Each violated row adds at most 1 to a count, so with 2 violated rows a count of 3 means the
    // state is inconsistent. This needs violated and v's count to be up to date for the row first.
    if (n > static_cast<std::int64_t>(solver_.violated.size())) {
      throw std::logic_error("Occurence of a variable is greater than the number of violated constraints.");
    }
  }

 private:
  LocalSearchSolver &solver_;
  Transition transition_;
};

// Moves row c into or out of the violated rows after its activity changed.
Transition update_violated(LocalSearchSolver &solver, std::int64_t c) {
  const Constraint &row = solver.model.constraints[c];
  LocalSearchSolver::ConstraintData &data = solver.constraintData[c];
  const double score = constraint_score(row, data.activity);
  // The score is minus the violation, so a violation equal to the tolerance still counts as
  // satisfied. Testing the position as well keeps a listed row from being added twice.
  if (score < -row.feasibilityTolerance && data.violatedPosition == -1) {
    data.violatedPosition = static_cast<std::int64_t>(solver.violated.size());
    solver.violated.push_back(c);
    return Transition::kBecameViolated;
  }
  if (score >= -row.feasibilityTolerance && data.violatedPosition != -1) {
    // The last row fills the gap, so removal takes constant time but changes the order: removing 4
    // from {4, 7, 9} leaves {9, 7}, with row 9 at position 0. The -1 is written last because c may
    // itself be the last row.
    const std::int64_t last = solver.violated.back();
    solver.violated[data.violatedPosition] = last;
    solver.constraintData[last].violatedPosition = data.violatedPosition;
    solver.violated.pop_back();
    data.violatedPosition = -1;
    return Transition::kBecameSatisfied;
  }
  return Transition::kUnchanged;
}

// Adds to k's coefficients in the row being changed.
template <typename Change>
void change_coupled(IndexMap<CoupledVariableCoeff> &coupled, std::int64_t k, Change change) {
  CoupledVariableCoeff coefficients = coupled.get(k);
  change(coefficients);
  coupled.set(k, coefficients);
}

}  // namespace

void LocalSearchSolver::set_value(std::int64_t j, double x) {
  // Kept because the score corrections need the values before and after the change.
  const double old = values[j];
  values[j] = x;
  const double d = x - old;
  // Only a binary going to 1 can put others in conflict here, so setting the listed ones to 0 adds
  // no further entries.
  const bool cliques = parameters.binaryCliques && model.variables[j].type == kBinaryVariable && x == 1.0 &&
                       old != 1.0;
  // Cleared once per call, not per row: a binary in conflict through two rows must be listed once,
  // since move_variable throws when it meets one already at 0.
  if (cliques) rowScratch.clear();
  std::int64_t work = 0;
  for (const VariableRowCoefficients &record : model.variables[j].rows) {
    const std::int64_t c = record.row;
    const Constraint &row = model.constraints[c];
    const double old_activity = constraintData[c].activity;
    const double new_activity = moved_activity(record, values, old_activity, old, d);
    constraintData[c].activity = new_activity;
    // Needs the new activity stored above, and must precede count and check, which depend on the
    // transition and the size of violated.
    RowChange change(*this, update_violated(*this, c));
    work += static_cast<std::int64_t>(row.terms.size());
    if (row.linear) {
      for (const ConstraintQuadStruct &term : row.terms) {
        if (term.second != -1) {
          std::printf("In set_value second loop, linear constraint %li has a quad term\n", static_cast<long>(c));
          throw std::logic_error("quad struct not used");
        }
        const std::int64_t v = term.first;
        change.count(v);
        change.check(v, true);
        // A move not yet computed has no score to correct; reset_move will later read the new
        // activities.
        if (v != j && jumpComputed[v]) {
          update_move_score(MoveUpdate{v, c, term.coefficient, 0.0, 0.0, old_activity, new_activity, old, x});
          update_good_var(v);
        }
      }
    } else {
      touchedVars.clear();
      coupled.clear();
      // Collects, for each variable k, the row's dependence on k with j's part kept apart. If x
      // moves in 3xy + 2yz + 5y with z = 4, y gets linear 5 + 2*4 = 13 and coupling 3; x going
      // from 1 to 2 then changes y's slope from 16 to 19.
      for (const ConstraintQuadStruct &term : row.terms) {
        const std::int64_t y = term.first;
        const std::int64_t z = term.second;
        // touchedVars limits the count to one per row even when a variable appears in several
        // terms.
        if (touchedVars.insert(y) == 1) change.count(y);
        if (z != -1 && z != y && touchedVars.insert(z) == 1) change.count(z);
        const double coefficient = term.coefficient;
        if (z == y) {
          if (y != j) change_coupled(coupled, y, [&](CoupledVariableCoeff &e) { e.square = coefficient; });
        } else if (z == -1) {
          change_coupled(coupled, y, [&](CoupledVariableCoeff &e) { e.linear += coefficient; });
        } else if (y == j || z == j) {
          // The product with j cannot be folded into linear, because its contribution differs
          // before and after the move.
          change_coupled(coupled, y == j ? z : y, [&](CoupledVariableCoeff &e) { e.coupling = coefficient; });
        } else {
          // Neither factor is j, so both values stay fixed during this call and each serves as the
          // other's slope.
          change_coupled(coupled, y, [&](CoupledVariableCoeff &e) { e.linear += coefficient * values[z]; });
          change_coupled(coupled, z, [&](CoupledVariableCoeff &e) { e.linear += coefficient * values[y]; });
        }
      }
      // Runs after the whole row is read, as a variable's coefficients are complete only then.
      for (const auto &[k, e] : coupled) {
        change.check(k, false);
        if (!jumpComputed[k]) continue;
        update_move_score(MoveUpdate{k, c, e.linear, e.square, e.coupling, old_activity, new_activity, old, x});
        update_good_var(k);
      }
    }
    if (cliques && row.type == kUpperRow && record.linear > 0.0) {
      // Binaries at 1 whose coefficient with j's exceeds the right-hand side.
      for (const ConstraintQuadStruct &term : row.terms) {
        const std::int64_t v = term.first;
        // Each pair is judged alone, ignoring the row's other terms: in 3j + 4v <= 5 both at 1
        // give 7 > 5, so v is listed; with a right-hand side of 7 it is not.
        if (term.second != -1 || v == j || model.variables[v].type != kBinaryVariable || values[v] != 1.0 ||
            term.coefficient <= 0.0 || record.linear + term.coefficient <= row.rhs) {
          continue;
        }
        // Values are not changed here; move_variable empties the list after this call, setting
        // each binary to 0.
        if (rowScratch.insert(v) == 1) cliqueList.push_back(v);
      }
    }
  }
  totalEffort += work;
}

}  // namespace zorvan
