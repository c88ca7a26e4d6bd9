// A row of the local-search model at a point: its value from scratch and
// whether it is violated at a given value.
#pragma once

#include <cstdint>
#include <vector>

#include "minlp/heuristics/localsearch/local_search_model.h"

namespace zorvan {

// Constraint::type.
constexpr std::int32_t kEqualityRow = 0;
constexpr std::int32_t kUpperRow = 1;
constexpr std::int32_t kLowerRow = 2;
// Variable::type.
constexpr std::int32_t kContinuousVariable = 0;
constexpr std::int32_t kIntegerVariable = 1;
constexpr std::int32_t kBinaryVariable = 2;

// Sum of the row's terms at values; the right-hand side for a row without
// terms, which is therefore never violated.
double row_value(const Constraint &row, const std::vector<double> &values);

// The value of the row of record, now activity, when its variable moves
// from x by d, the other variables at values.
double moved_activity(const VariableRowCoefficients &record, const std::vector<double> &values, double activity,
                      double x, double d);

// The row's violation at activity exceeds its feasibility tolerance.
bool is_violated(const Constraint &row, double activity);

}  // namespace zorvan
