// End of a barrier run: the iterate the termination test saved goes back
// into the application arrays, the point is evaluated again, and the
// presolved x and multipliers are taken from the run; solveState 5.
#include <algorithm>

#include "eval/dispatchers.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "output/barrier_debug_files.h"
#include "solve/iterates.h"

void barrierFinish(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
  const int32_t kept = zc->solveState;
  // At the restored application point, mapped into the algorithm's arrays.
  evalFCGA(zc, getEvalArrays(zc), zc->runControl, 0, 0, 1, 0);
  zc->solveState = kept;
  if (zc->pre_l != nullptr && bs->preLambda != nullptr) {
    std::copy(bs->preLambda, bs->preLambda + zc->pre_m + zc->pre_n, zc->pre_l);
  }
  std::copy(bs->x, bs->x + zc->pre_n, zc->pre_x);
  if (bs->restartPending == 0) finishBarrierDebugFiles(zc);
  zc->solveState = SOLVE_STATE_DONE;
}
