// Small contexts for the node tests and their constraint rows as the
// getters give them back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "minlp/nodes/cut.h"

#include "zorvan.h"

namespace minlptest {

// The cut sum values[k] x[indices[k]] <= up of that type.
std::shared_ptr<const zorvan::Cut> at_most(std::vector<std::int32_t> indices, std::vector<double> values, double up,
                                           zorvan::CutType type = zorvan::CUT_USER);

// Adds n free variables.
void add_variables(ZV_context *zc, int n);

// One stored constraint: entries in increasing variable order and bounds.
struct StoredRow {
  std::vector<int> indices;
  std::vector<double> values;
  double lower;
  double upper;
};
bool operator==(const StoredRow &a, const StoredRow &b);

// Constraint con through ZV_get_jacobian_*_one and the bound getters; the
// model must be up to date (ZV_update).
StoredRow stored_row(ZV_context *zc, int con);
// Every constraint from first on.
std::vector<StoredRow> stored_rows(ZV_context *zc, int first);

}  // namespace minlptest
