// An LP in the column arrays the Clp binding loads, for the binding's tests.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "context/context.h"
#include "lp/clp_handle.h"

struct ColumnLp {
  int n = 0;
  int m = 0;
  std::vector<int> starts{0};
  std::vector<int> rows;
  std::vector<double> values;
  std::vector<double> colLower, colUpper, objective, rowLower, rowUpper;
  double constant = 0.0;  // objective constant the binding does not hold

  // Appends a column with its entries (row, value).
  void addColumn(double lower, double upper, double cost, const std::vector<std::pair<int, double>> &entries);
  // Loads the LP into the handle's model; the binding's result.
  int load(ClpHandle *handle) const;
};

// A handle that deletes itself.
struct HandleDeleter {
  void operator()(ClpHandle *handle) const;
};
using Handle = std::unique_ptr<ClpHandle, HandleDeleter>;

// A new handle, silent, with the LP loaded.
Handle loadedHandle(const ColumnLp &lp);

// min -x - y  s.t.  x + 2y <= 4,  3x + y <= 6,  x, y >= 0: optimum -2.8 at
// (1.6, 1.2) with both rows tight, duals -0.4 and -0.2.
ColumnLp twoByTwoLp();

// The linear model of a context (after its store is finalised) as column
// arrays: bounds at or beyond 1e30 become the largest double, repeated
// entries are added up.
ColumnLp columnLpOf(ZV_context *zc);
