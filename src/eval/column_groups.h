// Sparse entries grouped by their column (variable), for the routines that
// walk the derivative entries of one variable at a time.
#pragma once

#include <cstdint>

#include "linalg/work_array.h"

// Entries order[starts[j]] .. order[starts[j + 1] - 1] are those of column
// j, in increasing entry order.
struct ColumnGroups {
  template <typename ColumnOf>
  ColumnGroups(ZV_context *zc, int32_t n, int64_t count, ColumnOf columnOf)
      : starts(zc, int64_t{n} + 1), order(zc, count) {
    for (int64_t e = 0; e < count; ++e) ++starts[columnOf(e) + 1];
    for (int32_t j = 0; j < n; ++j) starts[j + 1] += starts[j];
    WorkArray<int64_t> next(zc, n);
    for (int32_t j = 0; j < n; ++j) next[j] = starts[j];
    for (int64_t e = 0; e < count; ++e) order[next[columnOf(e)]++] = e;
  }
  WorkArray<int64_t> starts;
  WorkArray<int64_t> order;
};
