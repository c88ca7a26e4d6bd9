// The tree frame of the layout separators: skip protocol, row selection,
// layout, search, hand-over and skip period. Outcomes: cuts in the node's
// pool (none while the search steps find none) and the family record's
// calls, skip counter and period.
#include "cuts/layout_tree_separator.h"

#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "cuts/cut_handover.h"
#include "cuts/cut_layout.h"
#include "cuts/family_stats.h"
#include "cuts/row_helpers.h"
#include "cuts/row_set.h"
#include "cuts/skip_period.h"

namespace {

constexpr int32_t kCliqueMinEntries = 2;   // a clique row has at least this many entries
constexpr double kCliqueMaxRhs = 1.0;      // and an upper side at most this large in magnitude

bool isZero(double c) { return relativeEqual(c, 0.0, kCutsZero) != 0; }

bool selected(const ZV_context *ctx, const CUTSrowSet &set, const double x[], int32_t r, bool cliqueRows) {
  // Written as a negated less-than, the test also turns away a row whose upper side is NaN.
  if (!(set.up[r] < ctx->options.bndrange)) return false;
  if (!CUTSrowInAppendedWindow(ctx, &set, r)) return false;
  if (CUTSrowIsCandidate(ctx, &set, x, r) == 0) return false;
  return !cliqueRows || (set.nnz[r] >= kCliqueMinEntries && std::fabs(set.up[r]) <= kCliqueMaxRhs);
}

// Uses the same zero test as the copying loop in CUTSlayOutTreeRows, so the entry count reserved
// there equals the number of entries written.
int32_t nonzeros(const CUTSrowSet &set, int32_t r) {
  const double *coefs = set.coefs[r];
  return static_cast<int32_t>(std::count_if(coefs, coefs + set.nnz[r], [](double c) { return !isZero(c); }));
}

}  // namespace

// Works in two passes: the first picks the rows and counts their nonzeros, so that the layout is
// allocated once at its final size, and the second copies them. Two chosen rows with 3 and 2
// nonzeros give 5 entries, starting at 0 and 3.
void CUTSlayOutTreeRows(ZV_context *ctx, ZV_context *sub, const CUTSrowSet &set, const double x[], bool cliqueRows,
                        CUTScutSet *layout) {
  const int32_t n = std::min(ctx->app_n, sub->app_n);
  Scratch<int32_t> rows(sub, set.numRows);
  int32_t count = 0;
  int64_t entries = 0;
  for (int32_t r = 0; r < set.numRows; ++r) {
    if (!selected(ctx, set, x, r, cliqueRows)) continue;
    rows[count++] = r;
    entries += nonzeros(set, r);
  }
  CUTScutSetAlloc(sub, layout, count, entries, n);
  int64_t next = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t r = rows[k];
    const int64_t start = next;
    for (int32_t e = 0; e < set.nnz[r]; ++e) {
      if (isZero(set.coefs[r][e])) continue;
      layout->cols[next] = set.cols[r][e];
      layout->coefs[next] = set.coefs[r][e];
      ++next;
    }
    // The row is stored under its position k among the chosen rows, not its index r in the set;
    // with rows 1 and 4 chosen, row 4 becomes layout row 1.
    CUTSlayoutRow(layout, k, start, static_cast<int32_t>(next - start), set.up[r]);
  }
  CUTSlayoutBounds(layout, n, sub->app_xLoBnds, sub->app_xUpBnds);
}

int CUTSrunLayoutSeparator(ZV_context *ctx, ZV_context *sub, const double x[], CUTSpool *pool,
                           const CUTSrowSet *rowSet, int32_t force, const CUTSlayoutFamily &family) {
  CUTSfamilyStats *stats = CUTSfamilyStatsOf(ctx, family.family);
  if (CUTSstatsSkipNode(stats, force) == 1) return 0;
  if (rowSet == nullptr || rowSet->numRows == 0) {
    // A node without rows still sets the skip period, as a run that found nothing, but is left out
    // of the call count below.
    CUTSsetSkipPeriodAfterRun(ctx, stats, pool, x, false);
    return 0;
  }
  CUTSstatsCountCall(stats, 0);
  const int32_t n = std::min(ctx->app_n, sub->app_n);
  CUTScutSetOwner layout;
  CUTSlayOutTreeRows(ctx, sub, *rowSet, x, family.cliqueRows, &layout.set);
  Scratch<int32_t> classes(sub, n);
  CUTSvariableClasses(n, ctx->app_xType, sub->app_xLoBnds, sub->app_xUpBnds, family.promoteUnitIntegers,
                      classes.get());
  CUTScutSetOwner found;
  family.search(sub, layout.set, classes.get(), &found.set);
  // Tells whether the search found rows, not whether the pool took them: the skip period below
  // sees a success even if the hand-over adds none.
  const bool any = found.set.numCuts > 0 && pool != nullptr;
  if (any) {
    // Lowering the count keeps the first rows in the order the search left them: with 12 found and
    // a limit of 5, rows 0 to 4 are handed on.
    if (family.maxHandedOn > 0) found.set.numCuts = std::min(found.set.numCuts, family.maxHandedOn);
    CUTSaddRowsToPool(ctx, sub, pool, family.family, &found.set, x);
  }
  CUTSsetSkipPeriodAfterRun(ctx, stats, pool, x, any);
  return 0;
}
