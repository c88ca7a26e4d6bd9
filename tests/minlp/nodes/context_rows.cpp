/*
 * Builds small inputs for the node tests and reads constraint rows back in one canonical form, so
 * that tests can compare them with literal rows. stored_rows walks the row numbers from first up
 * to the current count and calls stored_row for each one. That sorts the entries by variable, and
 * operator== then compares entries and bounds exactly, without a tolerance.
 */
#include "minlp/nodes/context_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <numeric>

namespace minlptest {

std::shared_ptr<const zorvan::Cut> at_most(std::vector<std::int32_t> indices, std::vector<double> values, double up,
                                           zorvan::CutType type) {
  return std::make_shared<const zorvan::Cut>(type, indices, values, -DBL_MAX, up);
}

void add_variables(ZV_context *zc, int n) { ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0); }

bool operator==(const StoredRow &a, const StoredRow &b) {
  return a.indices == b.indices && a.values == b.values && a.lower == b.lower && a.upper == b.upper;
}

StoredRow stored_row(ZV_context *zc, int con) {
  StoredRow row{{}, {}, 0.0, 0.0};
  EXPECT_EQ(ZV_get_con_lobnd(zc, con, &row.lower), 0);
  EXPECT_EQ(ZV_get_con_upbnd(zc, con, &row.upper), 0);
  int nnz = 0;
  EXPECT_EQ(ZV_get_jacobian_nnz_one(zc, con, &nnz), 0);
  if (nnz == 0) return row;
  std::vector<int> indices(nnz);
  std::vector<double> values(nnz);
  EXPECT_EQ(ZV_get_jacobian_values_one(zc, con, indices.data(), values.data()), 0);
  // Positions are sorted rather than the indices themselves, so each value stays with its
  // variable: indices {3, 0} with values {2, -1} give the order {1, 0}.
  std::vector<int> order(nnz);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return indices[a] < indices[b]; });
  for (int k : order) {
    row.indices.push_back(indices[k]);
    row.values.push_back(values[k]);
  }
  return row;
}

std::vector<StoredRow> stored_rows(ZV_context *zc, int first) {
  int m = 0;
  EXPECT_EQ(ZV_get_number_cons(zc, &m), 0);
  std::vector<StoredRow> rows;
  for (int con = first; con < m; ++con) rows.push_back(stored_row(zc, con));
  return rows;
}

}  // namespace minlptest
