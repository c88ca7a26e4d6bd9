// The MISQP branches of the active-set termination test: a finished or
// failed run that is worse than the best integer point restarts from it, a
// capped quasi-Newton matrix or a restart of the integer phase continues
// it, and a limit ends it at the incumbent (-410 to -400, -412 to -402,
// -411 to -401). The verdict is the code returned; solveState and the
// restart flags tell the loop what to do next.
#include <cmath>

#include "activeset/active_set_loop_helpers.h"
#include "activeset/active_set_termination.h"
#include "activeset/final_multipliers.h"
#include "output/message.h"
#include "solve/iterates.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kMaximise = 1;
constexpr int32_t kMaxRestarts = 5;
constexpr int32_t kMaxQuasiNewtonCaps = 1;
constexpr double kWorseTol = 1e-4;
constexpr double kImproveTol = 0.01;
constexpr int32_t kLastLimitCode = -300;
constexpr int32_t kSolveStateRestart = 1;

// Step 7: the iterate is worse than the best point (integer variables that
// may not be relaxed only).
bool worseThanBest(const ZV_context *zc, const ActiveSetState &as, double f, bool feasible) {
  const MisqpIncumbent &mi = as.misqp;
  if (zc->options.mip_relaxable != ZV_MIP_RELAXABLE_NONE || mi.incumbentExists == 0) return false;
  return !feasible || misqpWorseThan(zc, f, mi.bestObjective, kWorseTol);
}

bool capMatrix(ZV_context *zc, const ActiveSetState &as) {
  return zc->pre_hess != nullptr && capQuasiNewtonMatrix(as.gradNormInf, zc, zc->pre_n, zc->pre_hess) != 0;
}

}  // namespace

int32_t misqpTerminationCode(ZV_context *zc, ActiveSetState &as, int32_t code, double f, bool feasible) {
  ActiveSetLoop &L = as.loop;
  MisqpIncumbent &mi = as.misqp;
  if (as.restarted != 0) {
    saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, as.feasError, as.optError, f);
    as.restarted = 0;
  }
  const bool worse = worseThanBest(zc, as, f, feasible);
  if ((code < 0 && code >= kLastLimitCode) || L.kktSatisfied != 0) {
    if (worse && mi.restartCount < kMaxRestarts) {
      L.kktSatisfied = 0;
      zc->solveState = kSolveStateRestart;
      as.restarted = 1;
      mi.restartCount += 1;
      return 0;
    }
    if (mi.qnCapCount < kMaxQuasiNewtonCaps && capMatrix(zc, as)) {
      L.kktSatisfied = 0;
      mi.qnCapCount += 1;
      return 0;
    }
    const double gain = zc->objGoal == kMaximise ? f - mi.refObjective : mi.refObjective - f;
    const bool improved = feasible && gain > kImproveTol * (std::fabs(f) + 1.0);
    if (code < 0 && mi.incumbentRestarts < kMaxRestarts && (mi.incumbentRestarts == 0 || improved)) {
      if (mi.incumbentExists != 0) mi.refObjective = mi.incumbentObjective;
      capMatrix(zc, as);
      L.kktSatisfied = 0;
      as.misqpRestarted = 1;
      mi.incumbentRestarts += 1;
      as.misqpRestartMark = 1;
      resetTrustRadii(zc);
      return 0;
    }
    return code;
  }
  const bool restore = !feasible || misqpWorseThan(zc, f, mi.incumbentObjective, kWorseTol);
  if (code < kLastLimitCode && mi.incumbentExists != 0 && restore) {
    logMessage(zc, "MISQP restoring best incumbent point.\n");
    restoreActiveSetSavedIterate(zc);
    as.fCurrent = as.savedObjective;
    as.currentFeasible = 1;
    return misqpLimitCode(code);
  }
  return code;
}
