// The root clique separator: the linear constraints whose every entry is on
// an integer or binary variable (the first 10000) are laid out with the
// variable classes for the clique search, whose rows would enter the
// linear-row store. Outcomes: 0 with the rows stored (none while the search
// finds none); -1 for a model without constraints or at the time limit.
#include <algorithm>

#include "context/scratch_array.h"
#include "cuts/clique_cuts.h"
#include "cuts/cut_family.h"
#include "cuts/cut_handover.h"
#include "cuts/cut_layout.h"
#include "cuts/cut_time_limit.h"
#include "cuts/family_stats.h"
#include "cuts/row_set.h"
#include "zorvan.h"

namespace {

constexpr int32_t kMaxCandidates = 10000;  // candidate constraints at the root
constexpr int32_t kLinear = 1;             // app_cType of a linear constraint
constexpr int32_t kExcluded = -1;          // entry count of a constraint with a non-integer entry
constexpr int kNotRun = -1;  // no constraints, or the time limit

bool isInteger(int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

// Per constraint its count of integer entries, or kExcluded for one that is
// not linear or has an entry on another variable; false at the time limit.
bool countEntries(ZV_context *ctx, int32_t entries[]) {
  for (int64_t p = 0; p < ctx->app_nnzJ; ++p) {
    if (cutsTimeLimitReached(ctx)) return false;
    const int32_t i = ctx->app_jacIndexCons[p];
    if (entries[i] == kExcluded) continue;
    const bool counts = ctx->app_cType[i] == kLinear && isInteger(ctx->app_xType[ctx->app_jacIndexVars[p]]);
    entries[i] = counts ? entries[i] + 1 : kExcluded;
  }
  return true;
}

}  // namespace

int CUTSaddClique(ZV_context *ctx, const double jacValues[], int32_t /*printFlag*/, FILE * /*debugFile*/,
                  MINLPlincons *store, int32_t *numCandidates, int32_t *numRows) {
  *numCandidates = 0;
  *numRows = 0;
  const int32_t m = ctx->app_m;
  const int32_t n = ctx->app_n;
  if (m <= 0) return kNotRun;
  if (ctx->app_cType == nullptr || ctx->app_xType == nullptr) return 0;
  Scratch<int32_t> entries(ctx, m);
  if (!countEntries(ctx, entries.get())) return kNotRun;

  // The candidates in constraint order, slot[i] the layout row of
  // constraint i (-1 for none), start their first entries.
  Scratch<int32_t> slot(ctx, m);
  Scratch<int32_t> constraint(ctx, std::min(m, kMaxCandidates));
  int32_t count = 0;
  for (int32_t i = 0; i < m; ++i) {
    slot[i] = -1;
    if (entries[i] <= 0 || count == kMaxCandidates) continue;
    constraint[count] = i;
    slot[i] = count++;
  }
  if (count == 0) return 0;
  Scratch<int32_t> classes(ctx, n);
  CUTSvariableClasses(n, ctx->app_xType, ctx->app_xLoBnds, ctx->app_xUpBnds, true, classes.get());
  *numCandidates = count;

  Scratch<int64_t> start(ctx, int64_t{count} + 1);
  for (int32_t k = 0; k < count; ++k) start[k + 1] = start[k] + entries[constraint[k]];
  CUTScutSetOwner layout;
  CUTScutSetAlloc(ctx, &layout.set, count, start[count], n);
  Scratch<int64_t> next(ctx, count);
  std::copy(start.get(), start.get() + count, next.get());
  for (int64_t p = 0; p < ctx->app_nnzJ; ++p) {
    if (cutsTimeLimitReached(ctx)) return kNotRun;
    const int32_t k = slot[ctx->app_jacIndexCons[p]];
    if (k < 0) continue;
    layout.set.cols[next[k]] = ctx->app_jacIndexVars[p];
    layout.set.coefs[next[k]++] = jacValues[p];
  }
  for (int32_t k = 0; k < count; ++k) {
    double lo = 0.0;
    double up = 0.0;
    CUTSgetModelRowSides(ctx, constraint[k], &lo, &up);
    CUTSlayoutRow(&layout.set, k, start[k], entries[constraint[k]], up);
  }
  CUTSlayoutBounds(&layout.set, n, ctx->app_xLoBnds, ctx->app_xUpBnds);

  const int32_t before = LINCONSgetNumRows(store);
  CUTScutSetOwner cliques;
  CUTSsearchCliques(ctx, layout.set, classes.get(), &cliques.set);
  if (cliques.set.numCuts > 0) CUTSaddRowsToLincons(ctx, store, CUTS_FAMILY_CLIQUE, &cliques.set);
  *numRows = LINCONSgetNumRows(store) - before;
  CUTSstatsSetRootCuts(CUTSfamilyStatsOf(ctx, CUTS_FAMILY_CLIQUE), *numRows);
  return 0;
}
