// Zero-half rows of single constraints at the root: each finite side of a
// linear constraint over integer columns, scaled by the gcd of its
// coefficients and right-hand side, becomes Σ a/2 x <= floor(G/2) in the
// linear-row store when all its coefficients are then even and G odd. The
// solve's time limit stops the driver; what it stored stays and is counted.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/cut_family.h"
#include "cuts/cut_gcd.h"
#include "cuts/cut_handover.h"
#include "cuts/cut_time_limit.h"
#include "cuts/family_stats.h"
#include "cuts/row_helpers.h"
#include "cuts/zerohalf_drivers.h"

namespace {

constexpr int32_t kMaxExamined = 10000;  // constraints examined at most
constexpr int32_t kLinear = 1;           // app_cType of a linear constraint

enum Selection : int8_t { kUnseen = 0, kCounted = 1, kRejected = -1 };

// The selected constraints' rows, gathered in Jacobian order.
struct Gathered {
  ZhArray<int32_t> constraint;  // per row
  ZhArray<int64_t> start;       // per row + 1
  ZhArray<int32_t> cols;
  ZhArray<double> values;
  int32_t rows = 0;
};

// The side Σ sign·a x <= G of a row, scaled by the gcd of its data and,
// when every coefficient is then even and G odd, halved into store.
void halveSide(ZV_context *ctx, MINLPlincons *store, const Gathered &g, int32_t row, double sign, double side,
               ZhArray<double> *work) {
  const int64_t first = g.start[row];
  const int32_t nnz = static_cast<int32_t>(g.start[row + 1] - first);
  double *a = work->data();
  for (int32_t k = 0; k < nnz; ++k) a[k] = sign * g.values[first + k];
  double rhs = std::ceil(side);
  double h = CUTSgcdArray(a, nnz);
  h = CUTSgcd(h, std::fabs(rhs));
  if (h > 1.0) {
    for (int32_t k = 0; k < nnz; ++k) a[k] /= h;
    rhs /= h;
  }
  if (!(std::fabs(std::fmod(rhs, 2.0)) > kCutsZero)) return;  // G even
  double largest = 0.0;
  for (int32_t k = 0; k < nnz; ++k) {
    if (!(std::fabs(std::fmod(a[k], 2.0)) < kCutsZero)) return;  // an odd coefficient
    a[k] /= 2.0;
    largest = std::max(largest, std::fabs(a[k]));
  }
  if (largest == 0.0) return;
  CUTSaddRowToLincons(ctx, store, CUTS_FAMILY_ZERO_HALF, nnz, 0, g.cols.data() + first, std::floor(rhs / 2.0), a);
}

// Marks the constraints whose every Jacobian nonzero is on an integer column
// and integral; false when the time limit struck.
bool select(ZV_context *ctx, const double jacValues[], int8_t state[], int32_t counted[]) {
  for (int64_t p = 0; p < ctx->app_nnzJ; ++p) {
    if (cutsTimeLimitReached(ctx)) return false;
    const int32_t i = ctx->app_jacIndexCons[p];
    if (state[i] == kRejected) continue;
    int32_t value = 0;
    const bool counts = ctx->app_cType[i] == kLinear && zhIsIntegerColumn(ctx, ctx->app_jacIndexVars[p]) &&
                        isIntegral(jacValues[p], kZhIntegralTolerance, &value) != 0;
    state[i] = counts ? kCounted : kRejected;
    counted[i] += counts ? 1 : 0;
  }
  return true;
}

// The rows of the first kMaxExamined counted constraints; false when the
// time limit struck.
bool gather(ZV_context *ctx, const double jacValues[], const int8_t state[], const int32_t counted[], Gathered *g) {
  const int32_t m = ctx->app_m;
  ZhArray<int32_t> rowOf(ctx, m);
  g->constraint.resize(ctx, std::min(m, kMaxExamined));
  g->start.resize(ctx, int64_t{std::min(m, kMaxExamined)} + 1);
  for (int32_t i = 0; i < m; ++i) {
    rowOf[i] = -1;
    if (state[i] != kCounted || g->rows >= kMaxExamined) continue;
    rowOf[i] = g->rows;
    g->constraint[g->rows] = i;
    g->start[g->rows + 1] = g->start[g->rows] + counted[i];
    ++g->rows;
  }
  if (g->rows == 0) return true;
  g->cols.resize(ctx, g->start[g->rows]);
  g->values.resize(ctx, g->start[g->rows]);
  ZhArray<int64_t> fill(ctx, g->rows);
  for (int32_t r = 0; r < g->rows; ++r) fill[r] = g->start[r];
  for (int64_t p = 0; p < ctx->app_nnzJ; ++p) {
    if (cutsTimeLimitReached(ctx)) return false;
    const int32_t r = rowOf[ctx->app_jacIndexCons[p]];
    if (r < 0) continue;
    g->cols[fill[r]] = ctx->app_jacIndexVars[p];
    g->values[fill[r]++] = jacValues[p];
  }
  return true;
}

void halveRows(ZV_context *ctx, MINLPlincons *store, const Gathered &g) {
  const double inf = ctx->options.bndrange;
  int64_t longest = 0;
  for (int32_t r = 0; r < g.rows; ++r) longest = std::max(longest, g.start[r + 1] - g.start[r]);
  ZhArray<double> work(ctx, longest);
  for (int32_t r = 0; r < g.rows; ++r) {
    if (cutsTimeLimitReached(ctx)) return;
    const int32_t i = g.constraint[r];
    const double constant = ctx->app_cConstants != nullptr ? ctx->app_cConstants[i] : 0.0;
    const double lo = ctx->app_cLoBnds[i];
    const double up = ctx->app_cUpBnds[i];
    if (lo > -inf) halveSide(ctx, store, g, r, -1.0, -(lo - constant), &work);
    if (up < inf) halveSide(ctx, store, g, r, 1.0, up - constant, &work);
  }
}

}  // namespace

void CUTSaddZeroHalfRoot(ZV_context *ctx, const double jacValues[], int /*printFlag*/, FILE * /*debugFile*/,
                         MINLPlincons *store, int32_t *examined, int32_t *derived) {
  *examined = 0;
  *derived = 0;
  const int32_t m = ctx->app_m;
  if (m <= 0 || ctx->app_cType == nullptr) return;
  const int32_t before = LINCONSgetNumRows(store);
  [&] {
    ZhArray<int8_t> state(ctx, m);
    ZhArray<int32_t> counted(ctx, m);
    if (!select(ctx, jacValues, state.data(), counted.data())) return;
    Gathered g;
    const bool gathered = gather(ctx, jacValues, state.data(), counted.data(), &g);
    *examined = g.rows;
    if (gathered && g.rows > 0) halveRows(ctx, store, g);
  }();
  *derived = LINCONSgetNumRows(store) - before;
  CUTSstatsSetRootCuts(CUTSfamilyStatsOf(ctx, CUTS_FAMILY_ZERO_HALF), *derived);
}
