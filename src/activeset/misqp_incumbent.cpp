// The MISQP mode's incumbent: the best integer-feasible point of the run
// (kept in application space and as the saved iterate), its restoration on
// every exit of the loop with the mapping of the limit and infeasibility
// codes, the MISQP log line, and the cap on a quasi-Newton matrix.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "activeset/active_set_loop_helpers.h"
#include "activeset/final_multipliers.h"
#include "context/alloc.h"
#include "output/active_set_debug_files.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kMaximise = 1;
constexpr double kWorseTol = 1e-4;
constexpr double kCapFloor = 1e-8;

bool maximising(const ZV_context *zc) { return zc->objGoal == kMaximise; }

// The code of a run that ends at its incumbent.
int32_t incumbentCode(int32_t code) {
  // The default folds the other codes from -299 to -200 into -403, so -205 gives -403, while 0 or
  // -502 passes through unchanged.
  switch (code) {
    case -410:
    case -412:
    case -411:
      return misqpLimitCode(code);
    case -201:
      return -101;
    case -202:
      return -102;
    case -413:
    case -415:
    case -416:
      return -403;
    default:
      return code <= -200 && code >= -299 ? -403 : code;
  }
}

void publishIncumbent(ZV_context *zc, const MisqpIncumbent &mi) {
  if (zc->app_xMipIncumbent == nullptr) {
    allocDoubles(zc, &zc->app_xMipIncumbent, static_cast<uint64_t>(zc->app_n) + 1);
  }
  std::copy(mi.bestX.begin(), mi.bestX.end(), zc->app_xMipIncumbent);
  zc->mipIncumbentFound = 1;
  zc->mipIncumbentObj = mi.bestObjective;
}

}  // namespace

bool misqpWorseThan(const ZV_context *zc, double f, double reference, double share) {
  const double excess = maximising(zc) ? reference - f : f - reference;
  return excess > share * (std::fabs(f) + 1.0);
}

int32_t misqpLimitCode(int32_t code) {
  if (code == -410) return -400;
  if (code == -412) return -402;
  if (code == -411) return -401;
  return code;
}

void misqpStartIncumbent(ZV_context *zc, ActiveSetState &as, double feasError) {
  MisqpIncumbent &mi = as.misqp;
  // bestX is filled even from an infeasible start, so misqpRestartFromIncumbent has a point of
  // app_n entries to compress.
  mi.bestX.assign(zc->app_x, zc->app_x + zc->app_n);
  mi.restartCount = mi.incumbentRestarts = mi.qnCapCount = 0;
  if (feasError > zc->resolvedFeastol) {
    // The worst possible value lets the first feasible point with a finite objective win, and
    // storeBestIncumbent reads it as no incumbent yet.
    mi.bestObjective = maximising(zc) ? -DBL_MAX : DBL_MAX;
    mi.incumbentExists = 0;
  } else {
    mi.bestObjective = mi.incumbentObjective = zc->app_f;
    mi.incumbentExists = 1;
  }
  mi.refObjective = mi.bestObjective;
}

void storeBestIncumbent(double f, ZV_context *zc, const double *x, const double *c) {
  ActiveSetState &as = *zc->activeSetState;
  MisqpIncumbent &mi = as.misqp;
  const double tol = std::min(zc->feasErrorScale * zc->resolvedFeastol, zc->resolvedFeastolAbs);
  const double error = feasError(zc, x, c, nullptr, nullptr, nullptr);
  const bool feasible = checkFeasibility(zc, x, c, error, tol) != 0;
  // The comparison is strict, so a point that only ties leaves the earlier incumbent in place.
  const bool better = maximising(zc) ? f > mi.bestObjective : f < mi.bestObjective;
  if (feasible && better) {
    mi.bestObjective = f;
    mi.bestX.assign(x, x + zc->app_n);
    saveIterate(zc, x, zc->app_l, c, zc->app_objGrad, zc->app_jac, as.feasError, as.optError, f);
  }
  // This tests the best objective and not the current point, so a feasible start recorded by
  // misqpStartIncumbent is published here even when x brings no improvement.
  const bool finite = maximising(zc) ? mi.bestObjective > -DBL_MAX : mi.bestObjective < DBL_MAX;
  if (!finite) return;
  mi.incumbentExists = 1;
  mi.incumbentObjective = mi.bestObjective;
  publishIncumbent(zc, mi);
}

void misqpRestoreIncumbent(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  if (as != nullptr && as->misqpMode != 0 && as->misqp.incumbentExists != 0) {
    // fCurrent is in scaled units and the incumbent objective in application units, hence the
    // unscaling. The comparison below decides only on the message; the restore runs whenever an
    // incumbent exists.
    const double f = unscaleObjective(zc, as->fCurrent);
    if (as->currentFeasible == 0 || misqpWorseThan(zc, f, as->misqp.incumbentObjective, kWorseTol)) {
      logMessage(zc, "MISQP restoring best incumbent point.\n");
    }
    restoreActiveSetSavedIterate(zc);
    as->fCurrent = as->savedObjective;
    // Only a run with an incumbent has its code mapped; without one, -410 stays -410.
    zc->returnCode = incumbentCode(zc->returnCode);
  }
  finishActiveSetDebugFiles(zc);
  zc->solveState = SOLVE_STATE_DONE;
}

void printActiveSetIterLine(ZV_context *zc) {
  const ActiveSetState &as = *zc->activeSetState;
  const SolverOptions &o = zc->options;
  if (o.mip_outlevel == 0 || as.stepAccepted == 0) return;
  const int32_t every = std::max(o.mip_outinterval, 1);
  const bool due = as.iterationCount % every == 0 || as.currentFeasible != 0 || zc->solveState == SOLVE_STATE_DONE;
  if (!due) return;
  char line[160];
  int used = std::snprintf(line, sizeof line, "%8u  %8u  %10.2e  %9.2e", static_cast<unsigned>(as.iterationCount),
                           static_cast<unsigned>(zc->nFCEvals), unscaleObjective(zc, as.fCurrent), as.feasError);
  const size_t at = static_cast<size_t>(used);
  if (as.misqp.incumbentExists != 0) {
    used += std::snprintf(line + at, sizeof line - at, "  %10.2e", as.misqp.incumbentObjective);
  } else {
    // Twelve blanks match the two spaces and ten characters of the incumbent column, so the step
    // columns stay aligned.
    used += std::snprintf(line + at, sizeof line - at, "%12s", "");
  }
  const size_t tail = static_cast<size_t>(used);
  if (as.iterationCount > 0) {
    std::snprintf(line + tail, sizeof line - tail, " %9.1e %9.1e\n", as.stepNorm,
                  as.maxIntegerStep);
  } else {
    std::snprintf(line + tail, sizeof line - tail, "\n");
  }
  logMessage(zc, "%s", line);
}

int capQuasiNewtonMatrix(double cap, const ZV_context *zc, int32_t n, double *h) {
  if (zc->resolvedHessopt != ZV_HESSOPT_BFGS && zc->resolvedHessopt != ZV_HESSOPT_SR1) return 0;
  if (n <= 0 || h == nullptr) return 0;
  // The packed triangle outgrows 32 bits early: n = 70000 gives about 2.45e9 entries.
  const int64_t count = int64_t{n} * (n + 1) / 2;
  double largest = 0.0;
  for (int64_t k = 0; k < count; ++k) largest = std::max(largest, std::fabs(h[k]));
  const double limit = cap / n;
  // With cap 10 and n = 5 the limit is 2; a largest entry of 8 then scales the whole matrix by
  // 0.25, which keeps the signs and ratios of its entries. A limit of 1e-8 or less leaves the
  // matrix alone, since scaling down to it would all but erase the curvature.
  if (largest <= limit || limit <= kCapFloor) return 0;
  const double scale = limit / largest;
  for (int64_t k = 0; k < count; ++k) h[k] *= scale;
  return 1;
}
