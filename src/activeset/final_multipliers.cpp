// The final multipliers of an iteration: passes of the termination test,
// between them least-squares multipliers on a working-set Jacobian rebuilt
// from the current derivatives (once a run) or the multiplier LP (once an
// iteration), for feasible approximate results (-100 to -102, and -103 for
// the LP) of constrained, nonlinear problems outside the mixed-integer
// search. Error codes restore the saved iterate; a failed crossover run
// ends with the interior-point code unless a node finds itself feasible.
#include "activeset/final_multipliers.h"

#include <algorithm>

#include "activeset/active_set_state.h"
#include "activeset/systems/active_set_systems.h"
#include "activeset/active_set_termination.h"
#include "activeset/lp/multiplier_lp.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/lp/working_set_jacobian.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "output/active_set_debug_files.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/iterates.h"

namespace {

// Runs the termination test in passes and repairs the multipliers between them. After a pass,
// computeFinalMultipliers reads returnCode and solveState and either returns or picks one repair:
// least-squares multipliers on a rebuilt working set, or the multiplier LP. The row multipliers
// are then mapped to constraint multipliers in pre_l, so that the next pass judges the new values.
// The flags gradUpdateAllowed and finalLpAllowed are cleared before their repair starts, so that
// the loop does not pick the same one again.
constexpr int32_t kFeasibleApprox = -100, kFeasibleApproxLast = -102, kFeasibleApproxLp = -103;
constexpr int32_t kInfeasibleCodes = -200;
constexpr int32_t kNodeFeasibleCode = -102;
constexpr double kNodeFeasTol = 1e-6;
constexpr int32_t kMinCrossoverItersForLp = 2;

// The codes are negative, so the argument last is the lower end: -101 lies in the range ending at
// -102, but -103 only in the one ending at -103.
bool inRange(int32_t code, int32_t last) { return code <= kFeasibleApprox && code >= last; }

bool repairable(const ZV_context *zc) {
  const bool constrained = hasConstraintsOrBounds(zc);
  return constrained && zc->pre_isLinear == 0 && !mixedIntegerSubcontext(zc);
}

// Least-squares multipliers on the working set rebuilt from the row Jacobian.
void updateWorkingSetMultipliers(ZV_context *zc, ActiveSetState &as) {
  const OneSidedRowForm &rows = as.rows;
  const int32_t n = zc->pre_n;
  int32_t activeEq = 0, activeIneq = 0, bounds = 0;
  for (int32_t r = 0; r < rows.nRows; ++r) {
    // Rows below nEq are equalities and the others inequalities. The Jacobian builder takes the
    // two counts apart, the augmented system only their sum with the bounds.
    if (as.wsRow[r] != 0) (r < rows.nEq ? activeEq : activeIneq) += 1;
  }
  for (int32_t j = 0; j < n; ++j) bounds += as.wsVar[j] != 0;
  int64_t nnz = 0;
  buildWorkingSetJacobian(n, rows.nRows, activeEq, activeIneq, &nnz, rows.rowJacNnz, as.wsVar, as.wsRow,
                          rows.rowJacValues, rows.rowJacRow, rows.rowJacCol, as.wsJacValues, as.wsJacRow,
                          as.wsJacCol);
  // The Jacobian has to be built first, because nnz is set through its pointer. Two active
  // equalities, one inequality and three bounds give six working-set rows here.
  buildAugSystem(zc, 0, n, activeEq + activeIneq + bounds, nnz, as.wsJacValues, as.wsJacRow, as.wsJacCol);
  factorAugSystem(zc, 0);
  computeLsMultipliers(zc, n, rows.nRows, rows.nEq, zc->resolvedOpttol, rows.nIneqRows, as.multiplierWork,
                       rows.rowMultipliers, as.gradient, as.wsRow, as.wsVar, &as.maxMultiplier);
}

void rowsToConstraintMultipliers(ZV_context *zc, ActiveSetState &as) {
  SplitMultiplierInput in;
  in.n = zc->pre_n;
  in.m = zc->pre_m;
  in.nu = zc->penaltyParam;
  in.conType = zc->conType;
  in.sign = as.rowViolationSign;
  in.wsVar = as.wsVar;
  in.y = as.rows.rowMultipliers;
  in.x = as.x;
  in.xLo = zc->pre_xLoBnds;
  in.xUp = zc->pre_xUpBnds;
  in.xBndType = zc->pre_xBoundKind;
  splitToConMultipliers(zc, as.rows, in, zc->pre_l, nullptr, nullptr);
}

}  // namespace

void restoreActiveSetSavedIterate(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
  const EvalArraySet set = getEvalArrays(zc);
  // Both values are written back at the end, so that the outcome the caller has reached survives
  // whatever the restore and the evaluation do to them.
  const int32_t state = zc->solveState, code = zc->returnCode;
  const bool evaluated = evalCode(evalFCGA(zc, set, zc->runControl, 0, 1, 1, 0)) == 0;
  setupScaling(zc, set.alg);
  // A crossover whose routine fails there keeps the saved values, not the
  // routine's zeros.
  if (!evaluated && zc->crossoverMode != 0) {
    restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                   zc->app_objGrad, zc->app_jac);
  }
  zc->solveState = state;
  zc->returnCode = code;
  as.loop.valuesAtTrial = 0;
  // Copied last, since the evaluation, the scaling and the possible second restore may still
  // change the presolved point and its objective.
  std::copy(zc->pre_x, zc->pre_x + zc->pre_n, as.x);
  as.savedObjective = zc->pre_f;
}

void crossoverExit(ZV_context *zc, ActiveSetState &as) {
  if (as.crossoverFailed != 0) return;
  // The point is kept only if the interior-point run had ended with -200 or below and the
  // crossover point is feasible within 1e-6.
  if (mixedIntegerSubcontext(zc) && zc->crossoverStartRC <= kInfeasibleCodes && as.currentFeasible != 0 &&
      as.feasError < kNodeFeasTol) {
    zc->returnCode = kNodeFeasibleCode;
  } else {
    restoreActiveSetSavedIterate(zc);
    // Has to follow the restore, which puts back the return code it found on entry.
    zc->returnCode = zc->crossoverStartRC;
  }
  as.crossoverExitCode = zc->returnCode;
  as.crossoverFailed = 1;
}

void computeFinalMultipliers(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  const bool misqp = as.misqpMode != 0, crossover = zc->crossoverMode != 0;
  for (int pass = 1;; ++pass) {
    runActiveSetTermination(zc, pass);
    const int32_t code = zc->returnCode;
    // A stationary start ends after one test. It is booked as an accepted step of length zero, so
    // the iteration counters still advance; if a step was already accepted, nothing is booked.
    if (as.stationaryStart != 0) {
      zc->solveState = SOLVE_STATE_DONE;
      if (as.stepAccepted != 0) return;
      if (code < 0 && !misqp && !crossover) restoreActiveSetSavedIterate(zc);
      as.stepAccepted = 1;
      as.stepNorm = 0.0;
      if (misqp) as.maxIntegerStep = 0.0;
      as.iterationCount += 1;
      if (crossover) as.crossoverIters += 1;
      return;
    }
    if (code < 0) {
      zc->solveState = SOLVE_STATE_DONE;
      if (misqp) return;
      // A rejected step leaves the method away from its saved iterate. Crossover runs are left out
      // because crossoverExit decides their point.
      if (as.stepAccepted == 0 && !crossover) restoreActiveSetSavedIterate(zc);
    } else if (zc->solveState != SOLVE_STATE_DONE || misqp) {
      return;
    }
    // The cheaper flag is tried first: a lasting -101 gets least-squares multipliers after one
    // pass and the LP after the next, while -103 goes straight to the LP. Codes of zero or more
    // match neither range and return below.
    if (as.gradUpdateAllowed != 0 && inRange(code, kFeasibleApproxLast) && repairable(zc)) {
      if (zc->options.outlev > 0) {
        writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "Trying updating gradients to get right multipliers...\n");
      }
      as.gradUpdateAllowed = 0;
      updateWorkingSetMultipliers(zc, as);
    } else if (as.finalLpAllowed != 0 && inRange(code, kFeasibleApproxLp) && repairable(zc) &&
               !(crossover && as.crossoverIters < kMinCrossoverItersForLp)) {
      if (zc->options.outlev > 0) {
        writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "Trying final LP solve to get right multipliers...\n");
      }
      as.finalLpAllowed = 0;
      solveMultiplierLp(zc);
    } else {
      // Only a failed crossover run needs its outcome decided.
      if (crossover && code < 0) crossoverExit(zc, as);
      return;
    }
    rowsToConstraintMultipliers(zc, as);
  }
}
