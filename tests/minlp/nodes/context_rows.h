// Small contexts for the node tests and their constraint rows as the
// getters give them back.
#pragma once

#include <vector>

#include "zorvan.h"

namespace minlptest {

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
