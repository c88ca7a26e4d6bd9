// Builds the separation row set of a node: the linear model rows whose
// values at the MIP context's point lie nearest to their sides, up to
// mip_maxsepcons rows (a ranged row counts two: itself and its negated
// copy; a row with only a lower side enters negated), then the pool's cuts
// in id order. Returns 0, or -1 when the solve's time limit is reached
// before a row (the rows filled so far stay in the set).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "cuts/cut_time_limit.h"
#include "cuts/family_stats.h"
#include "cuts/row_set.h"
#include "linalg/sorting.h"

namespace {

constexpr int32_t kLinear = 1;  // app_cType of a linear constraint

// The model constraints (the first m of sub) ordered by the distance of
// their values in ctx from their sides in sub, nearest first.
void sortByDistance(const ZV_context *ctx, const ZV_context *sub, int32_t m, double distance[], int32_t order[]) {
  for (int32_t i = 0; i < m; ++i) {
    const double c = ctx->app_c[i];
    const double d = std::min(std::fabs(c - sub->app_cUpBnds[i]), std::fabs(c - sub->app_cLoBnds[i]));
    distance[i] = std::isnan(d) ? DBL_MAX : d;
    order[i] = i;
  }
  if (m > 1) quickSortDoubleInt(distance, order, 0, m - 1);
}

// Rows the nearest constraints take: a linear constraint with a finite upper
// side and a lower side at or above -inf counts two, another linear one one;
// counting stops once maxRows is reached.
int32_t countModelRows(const ZV_context *ctx, const ZV_context *sub, int32_t m, const int32_t order[],
                       int32_t maxRows, double inf) {
  int32_t count = 0;
  for (int32_t k = 0; k < m && count < maxRows; ++k) {
    const int32_t i = order[k];
    if (ctx->app_cType[i] != kLinear) continue;
    count += sub->app_cUpBnds[i] < inf && sub->app_cLoBnds[i] >= -inf ? 2 : 1;
  }
  return count;
}

void allocRow(ZV_context *sub, CUTSrowSet *set, int32_t row, int32_t nnz) {
  set->nnz[row] = nnz;
  if (nnz <= 0) return;
  allocInts(sub, &set->cols[row], static_cast<uint64_t>(nnz));
  allocDoubles(sub, &set->coefs[row], static_cast<uint64_t>(nnz));
}

// Row to of the set becomes -(row from) with up = -lo and no lower side.
void storeNegated(ZV_context *sub, CUTSrowSet *set, int32_t from, int32_t to, double inf) {
  const int32_t nnz = set->nnz[from];
  const double lo = set->lo[from];
  if (to != from) {
    allocRow(sub, set, to, nnz);
    std::copy_n(set->cols[from], nnz, set->cols[to]);
  }
  for (int32_t k = 0; k < nnz; ++k) set->coefs[to][k] = -set->coefs[from][k];
  set->up[to] = -lo;
  set->lo[to] = -inf;
}

// Fills the model rows from row 0 on; false when the time limit stopped it.
bool fillModelRows(ZV_context *ctx, ZV_context *sub, CUTSrowSet *set, int32_t m, const int32_t order[],
                   int32_t count, double inf) {
  const int32_t maxRows = ctx->options.mip_maxsepcons;
  int32_t j = 0;
  for (int32_t k = 0; k < m && j < maxRows && j < count; ++k) {
    const int32_t i = order[k];
    if (ctx->app_cType[i] != kLinear) continue;
    if (cutsTimeLimitReached(ctx)) return false;
    const int64_t nnz = sub->app_jacRowStarts[i + 1] - sub->app_jacRowStarts[i];
    allocRow(sub, set, j, static_cast<int32_t>(nnz));
    int32_t stored = 0;
    CUTSgetModelRow(sub, i, &stored, set->coefs[j], set->cols[j], &set->lo[j], &set->up[j]);
    if (set->up[j] < inf && set->lo[j] > -inf && j + 1 < count) {
      storeNegated(sub, set, j, j + 1, inf);
      j += 2;
      continue;
    }
    if (set->up[j] >= inf) storeNegated(sub, set, j, j, inf);
    j += 1;
  }
  return true;
}

bool fillPoolRows(ZV_context *ctx, ZV_context *sub, CUTSrowSet *set, const CUTSpool *pool, int32_t first) {
  for (int32_t id = 0; id < poolGetNumCuts(pool); ++id) {
    if (cutsTimeLimitReached(ctx)) return false;
    const int32_t row = first + id;
    const int32_t nnz = poolGetCutNnz(pool, id);
    allocRow(sub, set, row, nnz);
    if (nnz > 0) {
      const int64_t start = pool->rowStart[id];
      std::copy_n(pool->colIndex + start, nnz, set->cols[row]);
      std::copy_n(pool->coef + start, nnz, set->coefs[row]);
    }
    set->lo[row] = pool->lo[id];
    set->up[row] = pool->up[id];
  }
  return true;
}

}  // namespace

void CUTSgetModelRow(const ZV_context *sub, int32_t row, int32_t *nnz, double coefs[], int32_t cols[], double *lo,
                     double *up) {
  const int64_t first = sub->app_jacRowStarts[row];
  const int64_t end = sub->app_jacRowStarts[row + 1];
  for (int64_t p = first; p < end; ++p) {
    cols[p - first] = sub->app_jacIndexVars[p];
    coefs[p - first] = sub->app_jac[p];
  }
  *nnz = static_cast<int32_t>(end - first);
  CUTSgetModelRowSides(sub, row, lo, up);
}

void CUTSgetModelRowSides(const ZV_context *sub, int32_t row, double *lo, double *up) {
  // The constraint's constant is kept apart from its sides.
  const double inf = sub->options.bndrange;
  const double constant = sub->app_cConstants != nullptr ? sub->app_cConstants[row] : 0.0;
  *lo = sub->app_cLoBnds[row];
  *up = sub->app_cUpBnds[row];
  if (*lo > -inf) *lo -= constant;
  if (*up < inf) *up -= constant;
}

int CUTSbuildRowSet(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const CUTSpool *pool, const double * /*x*/,
                    int32_t mode) {
  CUTSrefreshChecksum(ctx);
  const double inf = ctx->options.bndrange;
  const bool modelRows = (mode & CUTS_ROWS_MODEL) != 0 && ctx->app_c != nullptr && ctx->app_cType != nullptr;
  const int32_t m = modelRows ? std::min(ctx->app_m, sub->app_m) : 0;
  Scratch<double> distance(sub, m);
  Scratch<int32_t> order(sub, m);
  sortByDistance(ctx, sub, m, distance.get(), order.get());
  const int32_t count = countModelRows(ctx, sub, m, order.get(), ctx->options.mip_maxsepcons, inf);
  const int32_t poolRows = (mode & CUTS_ROWS_POOL) != 0 ? poolGetNumCuts(pool) : 0;
  if (int64_t{count} + poolRows > std::numeric_limits<int32_t>::max()) reportOutOfMemory(sub);  // 32-bit row ids
  CUTSrowSetAlloc(sub, rowSet, count + poolRows);
  if (!fillModelRows(ctx, sub, rowSet, m, order.get(), count, inf)) return -1;
  if (poolRows > 0 && !fillPoolRows(ctx, sub, rowSet, pool, count)) return -1;
  return 0;
}
