// The MISQP mode's steps of the active-set loop: the rounded start point as
// first offer of an incumbent, the incumbent and log line after each
// iteration, the stop at the first incumbent (mip_terminate 1, -404), and
// the restart from the best point that the termination test asks for.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_loop_helpers.h"
#include "linalg/blas.h"
#include "linalg/vector_kernels.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_params.h"

namespace {

constexpr int kFirstIncumbentCode = -404;

bool stopAtFirstIncumbent(const ZV_context *zc, const ActiveSetState &as) {
  return zc->options.mip_terminate == ZV_MIP_TERMINATE_FEASIBLE && as.misqp.incumbentExists != 0;
}

}  // namespace

void measureStepNorms(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  as.stepNorm = blasDnrm2(zc, n, as.step, 1);
  as.stepNormInf = vecNormInf(zc, n, as.step, 1);
  if (as.misqpMode != 0) as.maxIntegerStep = maxIntegerStep(zc, as.step);
}

bool misqpStartRun(ZV_context *zc, ActiveSetState &as) {
  roundToIntegerPoint(1, zc->pre_n, zc->pre_xType, zc->pre_xLoBnds, zc->pre_xUpBnds, as.x);
  storeBestIncumbent(zc->app_f, zc, zc->app_x, zc->app_c);
  printActiveSetIterLine(zc);
  if (!stopAtFirstIncumbent(zc, as)) return true;
  zc->returnCode = kFirstIncumbentCode;
  zc->solveState = SOLVE_STATE_DONE;
  return false;
}

void misqpIterationEnd(ZV_context *zc, ActiveSetState &as) {
  if (as.stepAccepted != 0) {
    storeBestIncumbent(unscaleObjective(zc, as.fCurrent), zc, zc->app_x, zc->app_c);
    printActiveSetIterLine(zc);
  }
  if (stopAtFirstIncumbent(zc, as)) {
    zc->returnCode = kFirstIncumbentCode;
    zc->solveState = SOLVE_STATE_DONE;
  }
}

bool misqpRestartFromIncumbent(ZV_context *zc, ActiveSetState &as) {
  if (as.restarted == 0) return false;
  const int32_t n = zc->pre_n;
  if (zc->pre_hess != nullptr) capQuasiNewtonMatrix(as.gradNormInf, zc, n, zc->pre_hess);
  compressToPresolved(zc, as.misqp.bestX.data(), as.xTrial);
  for (int32_t j = 0; j < n; ++j) as.step[j] = as.xTrial[j] - as.x[j];
  measureStepNorms(zc, as);
  as.trialPending = 1;
  resetTrustRadii(zc);
  return true;
}
