/*
 * Prepares a context for one solve, with the steps passing results on through the context's
 * fields. Leftovers of an earlier solve are cleared first, then the options are copied, AUTO
 * values are settled, and the rule checks adjust what came out. The start point is treated late,
 * because its handling depends on the settled algorithm and bound rule. The checks work mostly on
 * the resolved fields, but a few overwrite the option itself, so the options may differ afterwards
 * from what was set.
 */
#include "solve/option_consistency.h"

#include <algorithm>
#include <cfloat>
#include <iterator>

#include "auglag/ncvx_qcqp_init.h"
#include "context/model_instance.h"
#include "eval/findiff_noise.h"
#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "linalg/timers.h"
#include "options/option_resolve.h"
#include "options/param_access.h"
#include "output/json_report.h"
#include "output/message.h"
#include "solve/auto_resolve.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/option_consistency_steps.h"
#include "solve/start_point_eval.h"
#include "zorvan_params.h"

namespace {

// Wall slots that keep their time across the per-solve reset: the whole
// solve, the multistart, multi-algorithm and tuner runs, presolve, loading
// and the presolve convexity check.
constexpr int kKeptWallSlots[] = {0, 1, 7, 33, 37, 39, 45, 48};
constexpr int kSetupWallSlot = 10;

// Slots outside the kept list are zeroed, the set-up slot among them, so with debug 1 its timer
// starts again from zero.
void resetTimers(ZV_context *zc) {
  TimerBlock *tb = zc->timers;
  if (tb == nullptr) return;
  for (int s = 0; s < TIMER_WALL_SLOTS; ++s) {
    if (std::find(std::begin(kKeptWallSlots), std::end(kKeptWallSlots), s) == std::end(kKeptWallSlots)) {
      tb->wallTotal[s] = 0.0f;
    }
  }
  tb->cpuTotal[2] = tb->cpuTotal[5] = 0.0f;
  if (zc->options.debug == 1) timerStart(tb, kSetupWallSlot);
}

// absFeasError and pointIsFeasible are not assigned here: applyWarmStart and resolveHonourBounds
// read them later in the same set-up.
void resetSolveState(ZV_context *zc) {
  zc->returnCode = 0;
  zc->terminationFlag = zc->fstopvalReached = zc->crossoverMode = zc->bestIterateValid = 0;
  zc->runStopRequested = 0;
  zc->fcEvalOk = zc->gaEvalOk = 1;
  zc->restartRequested = 0;
  zc->restartKind = 1;
  zc->restartCount = 0;
  zc->absOptError = DBL_MAX;
  zc->optErrorScale = 1.0;
  zc->nIters = 0;
  zc->nHEvals = zc->nHVEvals = zc->nMinorIters = zc->nCGIters = zc->nGNHEvals = 0;
  zc->blasCallCount = zc->lapackCallCount = zc->avProductCount = zc->atvProductCount = 0;
  zc->hvProductCount = zc->ataProductCount = zc->ataPatternCount = 0;
  if (zc->barrierState != nullptr) zc->barrierState->measures.tinyRatioCount = 0;
  resetBarrierForSolve(zc);
  resetTimers(zc);
}

// Gives the later rules a copy to change. resolvedHessopt is not set here, although
// checkOptionConsistency tests it right afterwards.
void copyOptionsToResolved(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  zc->resolvedAlgorithm = o.nlp_algorithm;
  zc->resolvedBarMurule = o.bar_murule;
  zc->resolvedBarInitpt = o.bar_initpt;
  zc->resolvedBarFeasible = o.bar_feasible;
  zc->resolvedBarPenaltyrule = o.bar_penaltyrule;
  int cons = o.bar_penaltycons;
  // Value 3 falls back to 0 in a model without equalities, value 2 in one without constraints.
  // resolveHonourBounds tests the result for 0, so it must see this corrected value and not the
  // raw option.
  if ((cons == 3 && zc->pre_nEq == 0) || (cons == 2 && zc->pre_m == 0)) cons = 0;
  zc->resolvedBarPenaltycons = cons;
  zc->resolvedLinsolver = o.linsolver;
  zc->resolvedBarSwitchrule = o.bar_switchrule;
  zc->resolvedActQpalg = o.act_qpalg;
  zc->resolvedLinesearch = o.linesearch;
  zc->resolvedBarMaxcorrectors = o.bar_maxcorrectors;
  zc->resolvedBarDirectinterval = o.bar_directinterval;
  zc->resolvedMaxit = o.maxit;
  zc->penaltyParam = o.initpenalty;
  zc->resolvedBarInitmu = o.bar_initmu;
  zc->resolvedBarSlackboundpush = o.bar_slackboundpush;
  zc->resolvedBarLinsys = o.bar_linsys;
  zc->resolvedRestarts = o.restarts;
  zc->resolvedNcvxQcqpInit = o.ncvx_qcqp_init;
  // The BLAS set-up of the solve has already chosen (and possibly fallen
  // back from) its back end; its choice stands.
  if (zc->blasSetUp == 0) zc->blasSelection = o.blasoption;
  zc->resolvedInitptStrategy = o.initpt_strategy;
}

bool ineqOrBounds(const ZV_context *zc) { return zc->pre_nIneq + zc->pre_nFiniteBnds > 0; }

// Runs after AUTO resolution so that it tests settled values. Rule 1 passes as it is. Without
// inequalities or finite bounds another rule silently becomes 1, while Interior/CG keeps 2 and
// turns, say, 4 into 1 with a warning.
void checkMuRule(ZV_context *zc) {
  if (zc->resolvedBarMurule == 1) return;
  if (!ineqOrBounds(zc)) {
    zc->resolvedBarMurule = 1;
  } else if (zc->resolvedAlgorithm == ZV_ALG_BAR_CG && zc->resolvedBarMurule > 2) {
    if (zc->quietSolve == 0) {
      logMessage(zc, "WARNING: Option bar_murule=%d not valid for Interior/CG algorithm.\n", zc->resolvedBarMurule);
      logMessage(zc, "         Switching to bar_murule=%d.\n", 1);
    }
    zc->resolvedBarMurule = 1;
  }
}

void resetWeakWolfe(ZV_context *zc, const char *reason) {
  logMessage(zc, "WARNING:  The weak Wolfe linesearch option is currently only available for\n");
  logMessage(zc, "          %s. Changing 'linesearch' from %d to AUTO.\n", reason, zc->options.linesearch);
  zc->resolvedLinesearch = autoLinesearch(zc);
}

void checkLineSearchAndSwitching(ZV_context *zc) {
  if (zc->resolvedLinesearch == ZV_LINESEARCH_WEAKWOLFE && zc->pre_isUnconstrained == 0) {
    resetWeakWolfe(zc, "unconstrained models");
  }
  if (zc->resolvedBarSwitchrule == ZV_BAR_SWITCHRULE_NEVER) zc->options.bar_switchobj = ZV_BAR_SWITCHOBJ_NONE;
  // Reads the value left by the first test, so a weak Wolfe search already replaced by another one
  // is not reported twice.
  if (zc->resolvedAlgorithm != ZV_ALG_BAR_DIRECT && zc->resolvedLinesearch == ZV_LINESEARCH_WEAKWOLFE) {
    resetWeakWolfe(zc, "the Interior/Direct algorithm");
  }
}

void checkConicOption(ZV_context *zc) {
  // A reference to the option, not a copy: later readers find AUTO replaced by 1 when the model
  // has L2 norms and the algorithm is Interior/Direct, and by 0 otherwise.
  int32_t &conic = zc->options.bar_conic_enable;
  const bool direct = zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT;
  if (conic == ZV_BAR_CONIC_ENABLE_AUTO) {
    conic = zc->model != nullptr && zc->model->nL2Norms > 0 && direct ? 1 : 0;
  } else if (conic == 1 && !direct) {
    if (zc->quietSolve == 0) {
      logMessage(zc, "WARNING: Option bar_conic_enable=1 not valid for algorithm=%d.\n         "
                     "Switching to bar_conic_enable=0.\n",
                 zc->resolvedAlgorithm);
    }
    conic = 0;
  }
}

// Fills in the settings left at their automatic value; an explicit one stands. It must run before
// resolveHonourBounds, which would otherwise settle an AUTO bound rule from the feasibility of the
// start point.
void applyWarmStart(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  const int alg = zc->resolvedAlgorithm;
  if (o.strat_warm_start != 1 || (alg != ZV_ALG_BAR_DIRECT && alg != ZV_ALG_BAR_CG)) return;
  if (o.bar_initpt == 0) zc->resolvedBarInitpt = ZV_BAR_INITPT_NEARBND;
  // The feasibility error of the start sets mu, held between 1e-6 and 0.1: an error of 1e-3 gives
  // 1e-3, an error of 5 gives 0.1 and a zero error gives 1e-6. The slack push on the next line
  // reads this result, so the order matters.
  if (o.bar_initmu <= 0.0) zc->resolvedBarInitmu = std::min(0.1, std::max(1e-6, zc->absFeasError));
  if (o.bar_slackboundpush <= 0.0) zc->resolvedBarSlackboundpush = std::min(0.1, zc->resolvedBarInitmu);
  if (o.honorbnds == ZV_HONORBNDS_AUTO && zc->resolvedHonorbnds != ZV_HONORBNDS_ALWAYS) {
    zc->resolvedHonorbnds = ZV_HONORBNDS_NO;
  }
}

void checkPreconditioner(ZV_context *zc) {
  const int alg = zc->resolvedAlgorithm;
  if (zc->options.cg_precond == 0 || alg == ZV_ALG_BAR_DIRECT || alg == ZV_ALG_BAR_CG) return;
  if (zc->quietSolve == 0) {
    logMessage(zc, "WARNING: Preconditioner only available for Interior-Point algorithms.\n");
    logMessage(zc, "         Turning off preconditioner (precond=0).\n");
  }
  zc->options.cg_precond = 0;
}

void nonconvexQcqpStart(ZV_context *zc) {
  if (zc->isNcvxQcqpInit != 0 || zc->resolvedNcvxQcqpInit <= 0) return;
  if (ncvxQcqpInit(zc, zc->app_x) != 1) return;
  // The start point may now be another one, so its values are refreshed in order of need:
  // constraints, feasibility error, saved iterate, feasibility verdict. The saved iterate matters
  // later, because the interior shift restores it when it rejects a move.
  zc->pointEvalStage = 0;
  evaluatePointFC(zc, zc->app_x);
  zc->absFeasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError, zc->absOptError,
              zc->app_f);
  zc->pointIsFeasible = checkFeasibility(zc, zc->app_x, zc->app_c, zc->absFeasError, zc->absFeasTol);
  if (zc->options.outlev > 0) logMessage(zc, "Zorvan set start point with the strategy specified by ncvx_qcqp_init.\n");
}

void problemLine(ZV_context *zc, const char *what) { logMessage(zc, "The problem is identified as %s.\n", what); }

// "convex X", "non-convex X" or "X" by the convexity verdict.
void convexityLine(ZV_context *zc, const char *kind) {
  // The non-convex wording needs an explicit -1; a model with neither verdict is called simply a
  // QP or QCQP.
  const char *prefix = zc->convexFlag == 1 ? "a convex " : zc->pre_convexity == -1 ? "a non-convex " : "a ";
  logMessage(zc, "The problem is identified as %s%s.\n", prefix, kind);
}

void leastSquaresLine(ZV_context *zc, const char *kind, const char *plain) {
  if (zc->leastSquares == 0) {
    problemLine(zc, plain);
  } else {
    logMessage(zc, "The problem is identified as %s %sleast-squares.\n", kind,
               zc->pre_isLinearLeastSquares != 0 ? "linear " : "");
  }
}

}  // namespace

// The lines are not exclusive: a model flagged both as a QP and as bound constrained gets both.
void printProblemType(ZV_context *zc) {
  if (zc->quietSolve != 0) return;
  const bool lp = zc->pre_isLinear == 1, qp = zc->pre_isQuadratic != 0;
  const bool bounded = zc->pre_isBoundConstrained != 0, unconstrained = zc->pre_isUnconstrained != 0;
  if (lp) problemLine(zc, "an LP");
  if (zc->pre_isLinearlyConstrained != 0 && !lp && !qp && !bounded && !unconstrained) {
    logMessage(zc, "The problem is linearly constrained.\n");
  }
  if (qp) convexityLine(zc, "QP");
  if (zc->pre_isQcqp != 0) convexityLine(zc, "QCQP");
  if (zc->pre_isMpec != 0) problemLine(zc, "an MPEC");
  if (bounded) leastSquaresLine(zc, "bound constrained", "bound constrained only");
  if (unconstrained) leastSquaresLine(zc, "unconstrained", "unconstrained");
}

void checkOptionConsistency(ZV_context *zc) {
  resetSolveState(zc);
  validateAllParams(zc);
  if (zc->quietSolve == 0 && zc->options.outlev > 0) printChangedParams(zc, &zc->options);
  copyOptionsToResolved(zc);
  // A linear model has a zero Hessian, so there is nothing for a quasi-Newton method to
  // approximate. The change has to precede setUpQuasiNewtonMemory, which allocates by this value.
  if (zc->pre_isLinear != 0 && zc->resolvedHessopt != ZV_HESSOPT_EXACT) {
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
    zc->pre_nnzH = 0;
    if (zc->quietSolve == 0) logMessage(zc, "Zorvan changing hessopt to exact (because the problem is an LP).\n");
  }
  checkAlgorithmOptions(zc);
  printProblemType(zc);
  jsonAddProblemType(zc);
  const AutoResolvedRefs refs = contextAutoRefs(zc);
  resolveAutoOptions(zc, refs);
  printAutoChanges(zc, autoValuesOf(refs));
  checkMuRule(zc);
  checkLineSearchAndSwitching(zc);
  checkConicOption(zc);
  applyWarmStart(zc);
  resolveHonourBounds(zc);
  checkPreconditioner(zc);
  if (zc->options.newpoint == ZV_NEWPOINT_SAVEONE || zc->options.newpoint == ZV_NEWPOINT_SAVEALL) {
    writeNewpointFile(zc, 0);
  }
  setUpQuasiNewtonMemory(zc);
  // Comes before the move into the bounds, which works on the point and the feasibility verdict
  // this may replace.
  nonconvexQcqpStart(zc);
  moveStartPointIntoBounds(zc);
  // Follows the move, so that a shift cannot leave a variable fixed by presolve off its value.
  fixEliminatedStartValues(zc);
  const int alg = zc->resolvedAlgorithm;
  if (alg == ZV_ALG_BAR_DIRECT || alg == ZV_ALG_BAR_CG || alg == ZV_ALG_ACT_CG) zc->cgPmem = zc->options.cg_pmem;
  const bool forwardFd = zc->options.gradopt == ZV_GRADOPT_FORWARD;
  if (zc->model != nullptr || !forwardFd) setUpFinDiffRecording(zc);
}
