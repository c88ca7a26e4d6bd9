// The rows a node LP gained since its last solve, brought into Clp.
#include "lp/clp_node_rows.h"

#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "lp/clp_model.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

// Appends to Clp's model the rows a node LP has beyond it. clpNodeRowsAdded decides whether this
// applies, and clpAddNodeRows then gathers the new entries by row and passes them to clpcAddRows.
// It relies on new Jacobian entries following the ones Clp already holds.
constexpr int32_t kNodeSubproblemMode = 2;

// The new rows in Clp's row-ordered form.
struct NewRows {
  std::vector<int> starts;
  std::vector<int> columns;
  std::vector<double> values;
};

// A counting sort in two passes over the entries. With two new rows and entries in rows 1, 0, 1,
// the counts make starts 0, 1, 3, and the entries land at positions 1, 0 and 2, keeping their
// order within a row.
NewRows collectNewRows(ZV_context *zc, int32_t oldRows, int32_t count, int32_t ncols, int64_t firstEntry) {
  NewRows rows;
  rows.starts.assign(static_cast<size_t>(count) + 1, 0);
  // Both passes use this test, so the entries filled in match those counted. With 10 old rows,
  // constraint 12 gives row 2.
  const auto newRowOf = [&](int64_t k) -> int64_t {
    const int64_t row = int64_t{zc->pre_jacIndexCons[k]} - oldRows;
    const int32_t column = zc->pre_jacIndexVars[k];
    return row >= 0 && row < count && column >= 0 && column < ncols ? row : -1;
  };
  int64_t total = 0;
  for (int64_t k = firstEntry; k < zc->pre_nnzJ; ++k) {
    const int64_t row = newRowOf(k);
    if (row < 0) {
      if (zc->options.debug == ZV_DEBUG_PROBLEM) logMessage(zc, "ERROR: Bad row value in LP subproblem!\n");
      continue;
    }
    ++rows.starts[static_cast<size_t>(row) + 1];
    ++total;
  }
  // Clp's row starts are int, so a larger total cannot be expressed.
  if (total > INT_MAX) lpSolverOutOfMemory(zc, false);
  for (int32_t r = 0; r < count; ++r) rows.starts[r + 1] += rows.starts[r];
  // Reserved so that Clp gets arrays even for rows without entries.
  rows.columns.reserve(static_cast<size_t>(total) + 1);
  rows.values.reserve(static_cast<size_t>(total) + 1);
  rows.columns.resize(static_cast<size_t>(total));
  rows.values.resize(static_cast<size_t>(total));
  // A moving write position per row; starts itself must stay intact for Clp.
  std::vector<int> fill(rows.starts.begin(), rows.starts.end() - 1);
  for (int64_t k = firstEntry; k < zc->pre_nnzJ; ++k) {
    const int64_t row = newRowOf(k);
    if (row < 0) continue;
    const int at = fill[static_cast<size_t>(row)]++;
    rows.columns[at] = zc->pre_jacIndexVars[k];
    rows.values[at] = zc->pre_jac[k];
  }
  return rows;
}

}  // namespace

bool clpNodeRowsAdded(const ZV_context *zc, const ClpHandle *h, const LpEngineArgs &a) {
  return zc->subproblemMode == kNodeSubproblemMode && zc->modelChangeLevel > 0 &&
         clpcNumberColumns(h) == a.ncols && clpcNumberRows(h) < a.nrows;
}

void clpAddNodeRows(ZV_context *zc, ClpHandle *h, const LpEngineArgs &a) {
  const int32_t oldRows = clpcNumberRows(h);
  const int32_t count = a.nrows - oldRows;
  NewRows rows;
  try {
    // Row and element counts are both read before clpcAddRows changes them.
    rows = collectNewRows(zc, oldRows, count, a.ncols, clpcGetNumElements(h));
  } catch (const std::bad_alloc &) {
    lpSolverOutOfMemory(zc, false);
  }
  clpcAddRows(h, count, a.rowLower + oldRows, a.rowUpper + oldRows, rows.starts.data(), rows.columns.data(),
              rows.values.data());
}
