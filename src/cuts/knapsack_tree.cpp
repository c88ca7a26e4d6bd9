// The tree knapsack separator: for every linear inequality row of a node
// relaxation, the most violated cover of its knapsack at the node's point,
// lifted up and down and offered to the node's pool when the point violates
// it by more than the pool's threshold. Outcome: cuts in the pool, and the
// knapsack record's skip period for the next nodes. The single-row form
// takes the same steps on one given row.
#include <algorithm>
#include <cmath>

#include "cuts/cut_handover.h"
#include "cuts/family_stats.h"
#include "cuts/knapsack_cover.h"
#include "cuts/knapsack_lifting.h"
#include "cuts/knapsack_work.h"
#include "cuts/row_helpers.h"
#include "cuts/row_set.h"
#include "cuts/skip_period.h"

namespace {

constexpr int32_t kLinear = 1;              // app_cType of a linear constraint
constexpr double kProfitScale = 1000000.0;  // an item's profit per unit of 1 - x'
constexpr double kNoLowerBound = -1.0;
constexpr int32_t kRelaxed = 1;
constexpr int32_t kSolutionWanted = 1;

// The cover of the knapsack most violated at x, as sum over it of y <=
// |cover| - 1 in q; false when the exact solve gives none or its items do
// not exceed the capacity.
bool findCover(ZV_context *zc, const KnapsackRow &row, const double x[], CUTSknapsackWork &w, KnapsackInequality &q) {
  double total = 0.0;
  for (int32_t t = 0; t < row.k; ++t) {
    const double value = x[row.vars[t]];
    const double complemented = row.flags[t] == 1 ? 1.0 - value : value;
    w.items[t] = KnapsackItem{std::floor((1.0 - complemented) * kProfitScale), row.weights[t], -1, t};
    total += row.weights[t];
  }
  // A cover weighs more than b, so at least floor(b) + 1 for whole weights:
  // the items left out weigh at most W - floor(b) - 1. (The capacity carries
  // a rounding allowance above b; its ceiling would demand floor(b) + 2 of
  // a cover of a whole b and miss the covers that weigh just b + 1.)
  const double leftOut = total - std::floor(row.capacity) - 1.0;
  if (knapsackSolveExact(zc, w.items, row.k, kSolutionWanted, kRelaxed, leftOut, kNoLowerBound,
                         knapsackProfitBound(w.items, row.k)) < 0)
    return false;
  std::fill(w.marks, w.marks + row.k, 0);
  for (int32_t t = 0; t < row.k; ++t) {
    if (w.items[t].value == 0) w.marks[w.items[t].varIndex] = 1;
  }
  q.count = 0;
  double weight = 0.0;
  for (int32_t t = 0; t < row.k; ++t) {
    if (w.marks[t] == 0) continue;
    q.members[q.count] = t;
    q.coefs[q.count] = 1.0;
    ++q.count;
    weight += row.weights[t];
  }
  q.rhs = q.count - 1;
  return q.count > 0 && weight > row.capacity;
}

// The lifted cover of one knapsack row, offered to the pool: 0, or -1 when
// the down-lifting leaves no member.
int separateRow(ZV_context *ctx, ZV_context *sub, const KnapsackRow &row, const double x[], CUTSpool *pool,
                CUTScutSet &cut, CUTSknapsackWork &w) {
  KnapsackInequality q{0, w.members, w.coefs, 0.0};
  KnapsackLiftWork lift{w.items, w.candidates, w.alphas, w.marks};
  if (!findCover(sub, row, x, w, q)) return 0;
  CUTSliftUp(sub, row, row.capacity, -1, x, q, lift);
  if (CUTSliftDown(sub, row, x, q, lift) != 0) return -1;
  // Back to the variables: alpha (1 - x) = alpha - alpha x.
  double rhs = q.rhs;
  for (int32_t t = 0; t < q.count; ++t) {
    const int32_t item = q.members[t];
    const double alpha = q.coefs[t];
    cut.cols[t] = row.vars[item];
    cut.coefs[t] = row.flags[item] == 1 ? -alpha : alpha;
    if (row.flags[item] == 1) rhs -= alpha;
  }
  cut.nnz[0] = q.count;
  cut.start[0] = 0;
  cut.rhs[0] = rhs;
  CUTSaddRowsToPool(ctx, sub, pool, CUTS_FAMILY_KNAPSACK, &cut, x);
  return 0;
}

// A row the tree separator uses: a linear inequality.
bool isTreeRow(const ZV_context *sub, int32_t i) {
  return sub->app_cType[i] == kLinear && relativeEqual(sub->app_cLoBnds[i], sub->app_cUpBnds[i], kCutsZero) == 0;
}

// Row i of sub as a knapsack in w; false when it has entries beyond the
// first n variables or gives no knapsack.
bool buildKnapsack(const ZV_context *ctx, const ZV_context *sub, int32_t i, int32_t n, CUTSknapsackWork &w,
                   KnapsackRow &row) {
  if (sub->app_jacRowStarts[i + 1] - sub->app_jacRowStarts[i] > n) return false;
  int32_t nnz = 0;
  double lo = 0.0;
  double up = 0.0;
  CUTSgetModelRow(sub, i, &nnz, w.rowCoefs, w.rowCols, &lo, &up);
  for (int32_t e = 0; e < nnz; ++e) {
    if (w.rowCols[e] < 0 || w.rowCols[e] >= n) return false;
  }
  double capacity = 0.0;
  int32_t k = 0;
  if (CUTSbuildKnapsackRow(ctx, nnz, w.rowCols, w.rowCoefs, ctx->app_xType, sub->app_xLoBnds, lo, up,
                           sub->app_xUpBnds, &capacity, &k, w.itemVars, w.itemWeights, w.itemFlags, w.buildStatus,
                           w.buildWeights, w.buildFlags) == 0)
    return false;
  row = KnapsackRow{k, w.itemVars, w.itemWeights, w.itemFlags, capacity};
  return true;
}

// A knapsack with items that can be satisfied: one that can have a cover.
bool canHaveCover(const KnapsackRow &row) { return row.k > 0 && row.capacity >= 0.0; }

// The work area and the one-cut set of a separation over n variables.
struct TreeSeparation {
  TreeSeparation(ZV_context *ctx, ZV_context *sub, int32_t n) : lease(ctx, sub, n) {
    CUTScutSetAlloc(sub, &cut.set, 1, n, 0);
  }
  KnapsackWorkLease lease;
  CUTScutSetOwner cut;
};

}  // namespace

int CUTSaddKnapsackTree(ZV_context *ctx, ZV_context *sub, const double x[], const double * /*lambda*/,
                        void * /*extra*/, CUTSpool *pool, CUTSrowSet * /*rowSet*/, int32_t force) {
  CUTSfamilyStats *stats = CUTSfamilyStatsOf(ctx, CUTS_FAMILY_KNAPSACK);
  if (CUTSstatsSkipNode(stats, force) == 1) return 0;
  const int32_t n = std::min(ctx->app_n, sub->app_n);
  const int32_t m = std::min(ctx->app_m, sub->app_m);
  const int32_t before = poolGetNumCuts(pool);
  if (pool != nullptr && n > 0 && m > 0 && ctx->app_xType != nullptr && sub->app_cType != nullptr) {
    TreeSeparation separation(ctx, sub, n);
    CUTSknapsackWork &w = separation.lease.get();
    for (int32_t i = 0; i < m; ++i) {
      KnapsackRow row{};
      if (isTreeRow(sub, i) && buildKnapsack(ctx, sub, i, n, w, row) && canHaveCover(row))
        (void)separateRow(ctx, sub, row, x, pool, separation.cut.set, w);
    }
  }
  CUTSsetSkipPeriodAfterRun(ctx, stats, pool, x, poolGetNumCuts(pool) > before);
  return 0;
}

int CUTSaddKnapsackTreeRow(ZV_context *ctx, ZV_context *sub, int32_t row, const double x[], CUTSpool *pool) {
  const int32_t n = std::min(ctx->app_n, sub->app_n);
  if (pool == nullptr || n <= 0 || row < 0 || row >= sub->app_m || ctx->app_xType == nullptr ||
      sub->app_jacRowStarts == nullptr)
    return -1;
  TreeSeparation separation(ctx, sub, n);
  CUTSknapsackWork &w = separation.lease.get();
  KnapsackRow knapsack{};
  if (!buildKnapsack(ctx, sub, row, n, w, knapsack)) return -1;
  if (!canHaveCover(knapsack)) return 0;
  return separateRow(ctx, sub, knapsack, x, pool, separation.cut.set, w);
}
