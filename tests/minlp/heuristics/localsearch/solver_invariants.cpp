/*
 * Recomputes a solver's derived state from its model and current values, and returns the first
 * mismatch as a gtest failure with both numbers in the message. fresh_value and row_score evaluate
 * rows independently of what the solver stores, and magnitude scales the tolerances.
 * solver_state_is_exact goes through the rows first, then the violated list, then the variables,
 * because the later checks use the violated set and the per-variable counts gathered in the row
 * loop. The solver is only read.
 */
#include "solver_invariants.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace lstest {

using zorvan::Constraint;
using zorvan::LocalSearchSolver;

namespace {

// Multiplied by a sum of absolute terms rather than by the result, so that rows whose large terms
// cancel are still allowed their rounding error.
constexpr double kRelative = 1e-9;

// The variables with a term in each row.
std::vector<std::set<std::int64_t>> row_variables(const zorvan::LocalSearchModel &model) {
  std::vector<std::set<std::int64_t>> in_row(model.constraints.size());
  for (std::size_t r = 0; r < model.constraints.size(); ++r) {
    for (const auto &t : model.constraints[r].terms) {
      in_row[r].insert(t.first);
      // A second index of -1 marks a linear term. The set keeps a variable once per row even for
      // squares and repeated terms, so the counts built from it are counts of rows, not of terms.
      if (t.second != -1) in_row[r].insert(t.second);
    }
  }
  return in_row;
}

// For terms 3x - 2y and rhs 4 at (2, 3) this gives 4 + 6 + 6 = 16, although the row's value is 0.
double magnitude(const Constraint &row, const std::vector<double> &values) {
  double sum = std::fabs(row.rhs);
  for (const auto &t : row.terms) {
    sum += std::fabs(t.coefficient * values[t.first] * (t.second == -1 ? 1.0 : values[t.second]));
  }
  return sum;
}

}  // namespace

// Type 0 is an equality, type 1 is <=, and the rest are treated as >=. With type 1 and rhs 4,
// activity 6 scores -2 and activity 3 scores 0.
double row_score(const Constraint &row, double activity) {
  if (row.type == 0) return -std::fabs(activity - row.rhs);
  return -std::max(0.0, row.type == 1 ? activity - row.rhs : row.rhs - activity);
}

double fresh_value(const Constraint &row, const std::vector<double> &values) {
  // An empty sum of 0 would make a <= row with rhs -1 look violated by 1.
  if (row.terms.empty()) return row.rhs;
  double sum = 0.0;
  for (const auto &t : row.terms) {
    sum += t.coefficient * values[t.first] * (t.second == -1 ? 1.0 : values[t.second]);
  }
  return sum;
}

testing::AssertionResult solver_state_is_exact(const LocalSearchSolver &solver, std::int64_t skip) {
  const zorvan::LocalSearchModel &model = solver.model;
  const auto in_row = row_variables(model);
  const std::size_t m = model.constraints.size();
  std::vector<std::int64_t> counts(model.variables.size(), 0);
  std::set<std::int64_t> violated;
  for (std::size_t r = 0; r < m; ++r) {
    const Constraint &row = model.constraints[r];
    const double stored = solver.constraintData[r].activity;
    const double fresh = fresh_value(row, solver.values);
    if (std::fabs(stored - fresh) > kRelative * (1.0 + magnitude(row, solver.values))) {
      return testing::AssertionFailure() << "row " << r << ": activity " << stored << ", evaluated " << fresh;
    }
    // Judged at the stored activity: close to the tolerance, the fresh value could land on the
    // other side through rounding alone.
    const bool is_violated = -row_score(row, stored) > row.feasibilityTolerance;
    const std::int64_t position = solver.constraintData[r].violatedPosition;
    if (is_violated != (position != -1)) {
      return testing::AssertionFailure() << "row " << r << " violated " << is_violated << ", position " << position;
    }
    if (!is_violated) continue;
    violated.insert(static_cast<std::int64_t>(r));
    // The range is tested first, as the position is then used as an index.
    if (position < 0 || position >= static_cast<std::int64_t>(solver.violated.size()) ||
        solver.violated[position] != static_cast<std::int64_t>(r)) {
      return testing::AssertionFailure() << "row " << r << " is not at its position " << position;
    }
    for (std::int64_t v : in_row[r]) ++counts[v];
  }
  // The size comparison catches duplicates: a list {1, 1, 2} equals {1, 2} as a set.
  if (std::set<std::int64_t>(solver.violated.begin(), solver.violated.end()) != violated ||
      solver.violated.size() != violated.size()) {
    return testing::AssertionFailure() << solver.violated.size() << " violated rows listed, " << violated.size()
                                       << " violated";
  }
  for (std::size_t v = 0; v < counts.size(); ++v) {
    const auto k = static_cast<std::int64_t>(v);
    if (solver.violatedRowCount.get(k) != counts[v] || solver.violatedRowCount.contains(k) != (counts[v] > 0)) {
      return testing::AssertionFailure() << "variable " << v << ": violated-row count "
                                         << solver.violatedRowCount.get(k) << ", counted " << counts[v];
    }
    const zorvan::Move &move = solver.moves[v];
    // Without a computed move the stored score means nothing, so the variable only has to be
    // absent from goodVariables.
    if (!solver.jumpComputed[v]) {
      if (solver.goodVariables.contains(k)) return testing::AssertionFailure() << "variable " << v << " is good, not computed";
      continue;
    }
    if (solver.pending.contains(k)) return testing::AssertionFailure() << "variable " << v << " is pending, computed";
    if (solver.goodVariables.contains(k) != (move.score > 0.0)) {
      return testing::AssertionFailure() << "variable " << v << " with score " << move.score << " good "
                                         << solver.goodVariables.contains(k);
    }
    // Placed after the membership checks, so skip is still tested for pending and goodVariables.
    if (k == skip) continue;
    std::vector<double> moved = solver.values;
    moved[v] = move.value;
    double score = 0.0;
    double decrease = 0.0;
    double scale = 1.0;  // of the weighted sums
    double unweighted = 1.0;
    for (std::size_t r = 0; r < m; ++r) {
      if (in_row[r].count(k) == 0) continue;
      const Constraint &row = model.constraints[r];
      const double weight = solver.constraintData[r].weight;
      // Positive when the move helps: a violation going from 2 to 0.5 gives 1.5, which at weight 2
      // adds 3 to score and 1.5 to decrease.
      const double delta = row_score(row, fresh_value(row, moved)) - row_score(row, fresh_value(row, solver.values));
      score += weight * delta;
      decrease += delta;
      unweighted += magnitude(row, moved) + magnitude(row, solver.values);
      scale += weight * (magnitude(row, moved) + magnitude(row, solver.values));
    }
    if (std::fabs(move.score - score) > kRelative * scale ||
        std::fabs(move.violationDecrease - decrease) > kRelative * unweighted) {
      return testing::AssertionFailure() << "variable " << v << " to " << move.value << ": score "
                                         << move.score << ", recomputed " << score << "; violation decrease "
                                         << move.violationDecrease << ", recomputed " << decrease;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace lstest
