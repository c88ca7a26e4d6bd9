// The constraints active at the barrier's final iterate: nearly satisfied
// at their bound with a multiplier away from 0, and either linear or known
// to be convex on the side of their bound. Mode 0 (the KKT Gomory cuts)
// marks them 1 and lists the undecided ones; mode 1 (lift-and-project) uses
// a threshold relative to the largest inequality residual, marks linear
// ones 1 and the others 2, and lists nothing. Outcome: the number marked.
#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "cuts/gomory_cuts.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "output/file_utils.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

constexpr int32_t kLinearCon = 1, kQuadraticCon = 2;  // presolved constraint types
constexpr double kRelativeShare = 0.3;  // mode 1: share of the largest inequality residual

bool isIneqRow(const BarrierState *bs, int32_t row) {
  return row >= bs->numEqRows && row < bs->numEqRows + bs->numIneqRows;
}

// The constraint's distance from its bound: the barrier residual plus the
// slack of an inequality row.
double distance(const BarrierState *bs, int32_t row) {
  const double r = bs->conResid[row];
  return isIneqRow(bs, row) ? r + bs->x[ineqSlackBegin(bs) + row - bs->numEqRows] : r;
}

bool knownConvex(const ZV_context *ctx) {
  return ctx->convexFlag == 1 || ctx->convexConstraintsFlag == 1 || ctx->options.convex == ZV_CONVEX_YES;
}

}  // namespace

int32_t CUTSactiveConstraints(ZV_context *ctx, int32_t active[], int32_t ambiguous[], int32_t *numAmbiguous,
                              int32_t mode) {
  const BarrierState *bs = ctx->barrierState;
  const int32_t m = ctx->pre_m;
  std::fill(active, active + m, 0);
  if (numAmbiguous != nullptr) *numAmbiguous = 0;
  double h = ctx->resolvedFeastol, g = ctx->resolvedOpttol;
  if (mode == 1) {
    double largest = ctx->resolvedFeastol;
    for (int32_t i = 0; i < m; ++i) {
      const int32_t row = bs->conRow[i];
      if (row >= 0 && isIneqRow(bs, row)) largest = std::max(largest, std::fabs(distance(bs, row)));
    }
    h = kRelativeShare * largest;
    g = 0.0;
  }
  const bool scaled = ctx->scaleFactors != nullptr && (ctx->transformState & TRANSFORM_FACTORS) != 0;
  const bool convex = knownConvex(ctx);
  int32_t *owner = nullptr;
  if (!convex && ctx->conConvexity != nullptr) newConIndexMap(ctx, &owner);
  int32_t count = 0;
  for (int32_t i = 0; i < m; ++i) {
    const int32_t row = bs->conRow[i];
    if (row < 0) continue;
    const double t = scaled ? std::max(1.0, ctx->scaleFactors[i]) : 1.0;
    if (!(std::fabs(distance(bs, row)) / t < h && std::fabs(bs->lambda[row]) > g)) continue;
    const int32_t type = ctx->pre_cType[i];
    const int32_t app = owner != nullptr ? owner[i] : -1;
    const bool convexSide = type == kQuadraticCon && app >= 0 && ctx->conConvexity[app] == 1;
    if (type == kLinearCon || convex || convexSide) {
      active[i] = mode == 1 && type != kLinearCon ? 2 : 1;
      ++count;
    } else if (mode == 0 && ambiguous != nullptr) {
      ambiguous[(*numAmbiguous)++] = i;
    }
  }
  freeInts(&owner);
  return count;
}
