// The model's own operations: variables and rows with their terms, checked
// against the model's sizes (invalid-argument errors), and the per-variable
// row records built from the occurrence lists of the terms.
#include "minlp/heuristics/localsearch/local_search_model.h"

#include <algorithm>
#include <stdexcept>

namespace zorvan {

namespace {

const char *const kWrongRow = "Wrong constraint id when adding a single variable inside the constraint";

// The sign is tested before the cast, so -1, the marker for no second variable, is rejected and
// never compared as an unsigned number.
bool valid_index(std::int64_t i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }

void check_row(const LocalSearchModel &model, std::int64_t row) {
  if (!valid_index(row, model.constraints.size())) throw std::invalid_argument(kWrongRow);
}

void check_variable(const LocalSearchModel &model, std::int64_t variable, const char *message) {
  if (!valid_index(variable, model.variables.size())) throw std::invalid_argument(message);
}

// The scratch set covers every variable of the model.
void size_scratch(LocalSearchModel &model) {
  // The set is replaced only when its length no longer matches the variables, but it is cleared in
  // both cases, so no leftover index reaches the next build.
  if (model.scratch.list.size() != model.variables.size()) {
    model.scratch = IndexSet(static_cast<std::int64_t>(model.variables.size()));
  }
  model.scratch.clear();
}

// Adds a linear or square occurrence of variable i to its record; false for
// a term with another variable, which the caller places.
bool add_own_occurrence(VariableRowCoefficients &record, std::int64_t i, const VariableQuadStruct &occurrence) {
  // The marker -1 has to be told apart from a real partner first; a square coefficient is added as
  // it stands, without doubling.
  if (occurrence.other == -1) {
    record.linear += occurrence.coefficient;
  } else if (occurrence.other == i) {
    record.square += occurrence.coefficient;
  } else {
    return false;
  }
  return true;
}

// Appends the partners met since the last call, in the order they were met,
// without those whose coefficients add up to 0; resets their sums.
void close_record(VariableRowCoefficients &record, std::vector<double> &partner_sums, IndexSet &partners) {
  // Walking the partners met, not the whole dense array, keeps the cost of a row proportional to
  // its own terms. Partners with 2 and -2 cancel and get no entry, yet their slot is still reset
  // for the next row.
  for (std::int64_t k : partners) {
    if (partner_sums[k] != 0.0) record.cross.emplace_back(k, partner_sums[k]);
    partner_sums[k] = 0.0;
  }
  partners.clear();
}

}  // namespace

// The set starts out for zero variables; build_variable_rows sizes it before its first insert.
LocalSearchModel::LocalSearchModel() : scratch(0) {}

std::int64_t LocalSearchModel::add_variable(std::int32_t type, double lower_bound, double upper_bound) {
  Variable variable;
  variable.type = type;
  variable.lowerBound = lower_bound;
  variable.upperBound = upper_bound;
  variables.push_back(std::move(variable));
  return static_cast<std::int64_t>(variables.size()) - 1;
}

std::int64_t LocalSearchModel::add_constraint(std::int32_t type, double rhs, double feasibility_tolerance) {
  Constraint row;
  row.type = type;
  row.rhs = rhs;
  row.feasibilityTolerance = feasibility_tolerance;
  constraints.push_back(std::move(row));
  return static_cast<std::int64_t>(constraints.size()) - 1;
}

// Both checks come before any change, so a throw leaves the model as it was. Only the row is
// updated here; the variable's own record must come from build_variable_rows or
// add_row_to_variables.
void LocalSearchModel::add_linear_term(std::int64_t variable, std::int64_t row, double coefficient) {
  check_row(*this, row);
  check_variable(*this, variable, "Wrong variable id when adding a single variable inside the constraint");
  constraints[row].terms.push_back(ConstraintQuadStruct{variable, -1, coefficient});
  ++linearTermCount;
}

void LocalSearchModel::add_quadratic_term(std::int64_t variable_1, std::int64_t variable_2, std::int64_t row,
                                          double coefficient) {
  check_row(*this, row);
  check_variable(*this, variable_1, "Wrong variable id_1 when adding a single variable inside the constraint");
  check_variable(*this, variable_2, "Wrong variable id_2 when adding a single variable inside the constraint");
  Constraint &target = constraints[row];
  target.terms.push_back(ConstraintQuadStruct{variable_1, variable_2, coefficient});
  // A square term, with both variables equal, clears the flag as well.
  target.linear = false;
  ++quadraticTermCount;
}

// Sorts each variable's occurrences by row and folds each group into one record. For variable 0,
// the entries (row 2, linear 3), (row 0, partner 1, 4), (row 2, square 5), (row 0, partner 1, -1)
// give row 0 with cross (1, 3) and row 2 with linear 3 and square 5. Records are appended, so the
// variables should have none beforehand.
void LocalSearchModel::build_variable_rows(const std::vector<std::vector<VariableQuadStruct>> &occurrences) {
  size_scratch(*this);
  std::vector<double> partner_sums(variables.size(), 0.0);
  std::vector<VariableQuadStruct> sorted;
  for (std::size_t i = 0; i < variables.size() && i < occurrences.size(); ++i) {
    sorted = occurrences[i];
    // Linear and quadratic terms of one row can lie apart in the list, so they must be brought
    // together. Stability keeps the partners and the summation in the order of the input.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const VariableQuadStruct &a, const VariableQuadStruct &b) { return a.row < b.row; });
    std::vector<VariableRowCoefficients> &rows = variables[i].rows;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      if (k == 0 || sorted[k].row != sorted[k - 1].row) {
        // The finished record must take its partners before the next one is pushed, or they would
        // land in the wrong row.
        if (k > 0) close_record(rows.back(), partner_sums, scratch);
        rows.push_back(VariableRowCoefficients{sorted[k].row, 0.0, 0.0, {}});
      }
      if (!add_own_occurrence(rows.back(), static_cast<std::int64_t>(i), sorted[k])) {
        scratch.insert(sorted[k].other);
        partner_sums[sorted[k].other] += sorted[k].coefficient;
      }
    }
    // No row change follows the last group, so it is closed here.
    if (!sorted.empty()) close_record(rows.back(), partner_sums, scratch);
  }
}

// All occurrences belong to the one given row, so no sorting is needed and their own row field is
// ignored. Calling this after build_variable_rows with the newest row keeps the records in
// ascending order.
void LocalSearchModel::add_row_to_variables(const std::vector<std::vector<VariableQuadStruct>> &occurrences,
                                            std::int64_t row) {
  for (std::size_t i = 0; i < variables.size() && i < occurrences.size(); ++i) {
    if (occurrences[i].empty()) continue;
    VariableRowCoefficients record{row, 0.0, 0.0, {}};
    for (const VariableQuadStruct &occurrence : occurrences[i]) {
      if (!add_own_occurrence(record, static_cast<std::int64_t>(i), occurrence)) {
        record.cross.emplace_back(occurrence.other, occurrence.coefficient);
      }
    }
    variables[i].rows.push_back(std::move(record));
  }
}

}  // namespace zorvan
