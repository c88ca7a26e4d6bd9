// Lift-and-project cuts after a direct interior-point solve of a node
// relaxation: the preconditions, the candidates and statuses at the barrier
// point, one membership LP per candidate, and the context's point and values
// put back (and evaluated once more) at the end. Outcomes: -3 cannot run, -1
// nothing to do, 1 no active constraint, no values at the point or a failed
// candidate, 0 done.
#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "cuts/gomory_cuts.h"
#include "cuts/lift_project_cuts.h"
#include "cuts/lift_project_points.h"
#include "interior/state/barrier_state.h"
#include "presolve/presolve_data.h"

namespace {

constexpr int kCannotRun = -3;
constexpr int kNothingToDo = -1;
constexpr int kNoCutsForAll = 1;
constexpr double kAtBoundMargin = 0.01;  // a variable this close to a bound is fixed at it

// Presolve may have removed variables only as singletons or by bound strengthening.
bool removalsAccepted(const ZV_context *ctx) {
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (ctx->app_xPresolveRemoved == nullptr || ctx->app_xPresolveRemoved[j] == 0) continue;
    const int32_t type = ctx->app_xPresolveType[j];
    if (type != PRESOLVE_OP_SINGLETON_VAR && type != PRESOLVE_OP_VAR_BOUND) return false;
  }
  return true;
}

// Positions of the presolved Jacobian entries grouped by constraint.
void jacobianRows(ZV_context *ctx, int64_t start[], int64_t entry[]) {
  std::fill(start, start + ctx->pre_m + 1, 0);
  for (int64_t p = 0; p < ctx->pre_nnzJ; ++p) ++start[ctx->pre_jacIndexCons[p] + 1];
  for (int32_t i = 0; i < ctx->pre_m; ++i) start[i + 1] += start[i];
  Scratch<int64_t> next(ctx, ctx->pre_m);
  std::copy(start, start + ctx->pre_m, next.get());
  for (int64_t p = 0; p < ctx->pre_nnzJ; ++p) entry[next[ctx->pre_jacIndexCons[p]]++] = p;
}

int liftProjectRun(ZV_context *ctx, LiftProjectSeam &seam, bool *evaluated) {
  const int32_t n = ctx->pre_n, m = ctx->pre_m;
  if (CUTSscalingActive(ctx)) return kNothingToDo;
  Scratch<int32_t> types(ctx, n), status(ctx, n), atUpper(ctx, n), marks(ctx, m);
  Scratch<double> xStar(ctx, n), fixedAt(ctx, n);
  CUTSpresolvedIntegrality(ctx, types.get());
  std::copy(ctx->pre_x, ctx->pre_x + n, xStar.get());
  CUTSliftProjectStatuses(ctx, xStar.get(), types.get(), status.get());
  const int32_t candidates = static_cast<int32_t>(std::count(status.get(), status.get() + n, LIFT_PROJECT_CANDIDATE));
  if (candidates == 0) return kNothingToDo;
  if (CUTSactiveConstraints(ctx, marks.get(), nullptr, nullptr, 1) == 0) return kNoCutsForAll;
  for (int32_t j = 0; j < n; ++j) {
    atUpper[j] = std::fabs(xStar[j] - ctx->pre_xLoBnds[j]) < kAtBoundMargin ? 0 : 1;
    fixedAt[j] = atUpper[j] != 0 ? ctx->pre_xUpBnds[j] : ctx->pre_xLoBnds[j];
  }
  CUTSallocStoredCuts(ctx, &ctx->liftProjectRows, &ctx->liftProjectRhs, &ctx->numLiftProjectCuts, candidates);
  // The constraint values and Jacobian at x* itself: the programs' rows
  // start from them, so without them no candidate has a program.
  *evaluated = true;
  Scratch<double> point(ctx, n), cStar(ctx, m);
  std::copy(xStar.get(), xStar.get() + n, point.get());
  if (!liftProjectEvaluate(ctx, point.get()) || !std::equal(point.get(), point.get() + n, xStar.get())) {
    return kNoCutsForAll;
  }
  std::copy(ctx->pre_c, ctx->pre_c + m, cStar.get());
  Scratch<int64_t> jacStart(ctx, int64_t{m} + 1), jacEntry(ctx, ctx->pre_nnzJ);
  jacobianRows(ctx, jacStart.get(), jacEntry.get());
  // Rows of a program: the split pair, at most two pairs per constraint and per variable.
  const int64_t warmLength = 4 * (int64_t{m} + n) + 2;
  Scratch<int32_t> warmStart(ctx, warmLength);
  const LiftProjectCall call{xStar.get(),  cStar.get(),    types.get(),    status.get(),     fixedAt.get(), atUpper.get(),
                             marks.get(), jacStart.get(), jacEntry.get(), warmStart.get(), warmLength};
  for (int32_t k = 0; k < n; ++k) {
    if (status[k] != LIFT_PROJECT_CANDIDATE) continue;
    const bool failed = seam.candidates == seam.failCandidate;
    ++seam.candidates;
    if (failed || CUTSliftProjectCut(ctx, k, std::floor(xStar[k]), call, seam) != 0) return kNoCutsForAll;
  }
  return 0;
}

}  // namespace

void CUTSliftProjectStatuses(const ZV_context *ctx, const double xStar[], const int32_t types[], int32_t status[]) {
  for (int32_t j = 0; j < ctx->pre_n; ++j) {
    const double v = xStar[j];
    if (types[j] != 0 && CUTSfractional(v)) {
      status[j] = LIFT_PROJECT_CANDIDATE;
    } else {
      const bool inside = v - ctx->pre_xLoBnds[j] > kAtBoundMargin && ctx->pre_xUpBnds[j] - v > kAtBoundMargin;
      status[j] = inside ? LIFT_PROJECT_FREE : LIFT_PROJECT_AT_BOUND;
    }
  }
}

int CUTSaddLiftProjectWith(ZV_context *ctx, LiftProjectSeam &seam) {
  if (!CUTSbarrierProblemPlain(ctx) || !removalsAccepted(ctx)) return kCannotRun;
  const LiftProjectSavedPoint saved(ctx);
  bool evaluated = false;
  const int result = liftProjectRun(ctx, seam, &evaluated);
  saved.restore();
  if (evaluated) {
    // The host's routines last saw the relaxation point.
    Scratch<double> point(ctx, ctx->pre_n);
    std::copy(ctx->pre_x, ctx->pre_x + ctx->pre_n, point.get());
    liftProjectEvaluate(ctx, point.get());
    saved.restore();
  }
  return result;
}

int CUTSaddLiftProject(ZV_context *ctx) {
  LiftProjectSeam seam;
  return CUTSaddLiftProjectWith(ctx, seam);
}

void CUTSaddStoredLiftProject(ZV_context *ctx, ZV_context *sub, CUTSpool *pool) {
  CUTSmoveStoredCuts(ctx, sub, pool, CUTS_FAMILY_LIFT_PROJECT, sub->liftProjectRows, sub->liftProjectRhs,
                     sub->numLiftProjectCuts);
  sub->liftProjectDone = 1;
}
