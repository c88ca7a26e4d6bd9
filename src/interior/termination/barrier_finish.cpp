// End of a barrier run: the iterate the termination test saved goes back
// into the application arrays, the point is evaluated again, and the
// presolved x and multipliers are taken from the run; solveState 5. At the
// end of the solve's last run, an evaluation that fails or gives undefined
// values leaves the values saved with the iterate, and the presolved x is
// always that of the restored point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "eval/dispatchers.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "output/barrier_debug_files.h"
#include "solve/iterates.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

bool allFinite(const double *v, int64_t n) {
  return v == nullptr || std::all_of(v, v + n, [](double e) { return std::isfinite(e); });
}

// The restored point's values and first derivatives, evaluated again.
bool evaluateRestoredPoint(ZV_context *zc) {
  const int32_t kept = zc->solveState;
  // At the restored application point, mapped into the algorithm's arrays.
  const bool evaluated = evalCode(evalFCGA(zc, getEvalArrays(zc), zc->runControl, 0, 0, 1, 0)) == 0;
  zc->solveState = kept;
  return evaluated && appValuesDefined(zc) && allFinite(zc->app_objGrad, zc->app_n) &&
         allFinite(zc->app_jac, zc->app_nnzJ);
}

// The presolved x the run hands on. The evaluation mapped the restored point
// into pre_x unscaled; the barrier's iterate replaces it when it is that
// point (always before a restart), else the restored point is scaled as the
// iterate would be. Either way pre_x ends scaled and its bit says so: a
// clone unscales only what the bits mark.
void handOnPoint(ZV_context *zc, const BarrierState *bs, bool scaled) {
  const int32_t n = zc->pre_n;
  std::vector<double> image(bs->x, bs->x + n);
  if (scaled) unscaleVariables(zc, nullptr, n, zc->pre_varScaleFactors, zc->pre_varScaleShifts, image.data());
  if (bs->restartPending != 0 || std::equal(image.begin(), image.end(), zc->pre_x)) {
    std::copy(bs->x, bs->x + n, zc->pre_x);
    if (scaled) zc->transformState |= TRANSFORM_POINT;
  } else if (scaled) {
    scaleVariables(zc, &zc->transformState, n, zc->pre_varScaleFactors, zc->pre_varScaleShifts, zc->pre_x);
  }
}

}  // namespace

void barrierFinish(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
  // A restart evaluates its own start point; the run's result keeps the
  // saved values when the restored point's cannot be had again.
  if (!evaluateRestoredPoint(zc) && bs->restartPending == 0) restoreSavedValues(zc);
  // The run's multipliers are in the scaled space, where the evaluation
  // has just left unscaled ones.
  const bool scaled = zc->options.scale != ZV_SCALE_NEVER;
  if (zc->pre_l != nullptr && bs->preLambda != nullptr) {
    std::copy(bs->preLambda, bs->preLambda + zc->pre_m + zc->pre_n, zc->pre_l);
    if (scaled) zc->transformState |= TRANSFORM_MULTIPLIERS;
  }
  handOnPoint(zc, bs, scaled);
  if (bs->restartPending == 0) finishBarrierDebugFiles(zc);
  zc->solveState = SOLVE_STATE_DONE;
}
