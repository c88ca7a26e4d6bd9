// Set-up of a run of the active-set method: the dimensions of the one-sided
// rows and of the LP, the method's linear solver, the LP engine objects, the
// work arrays, constants, radii, and the rows and row Jacobian at the start
// point, the LP matrix pattern and the start point's feasibility error (the
// solve's feasibility scale on its first evaluation). Outcome 1, or 0 with
// -501 (no LP engine) or -502 (undefined start).
#include "activeset/active_set_init.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_loop_helpers.h"
#include "activeset/active_set_state.h"
#include "activeset/systems/active_set_systems.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/penalty_merit.h"
#include "interior/state/barrier_state.h"
#include "linalg/blas.h"
#include "lp/clp_handle.h"
#include "lp/lp_subproblem.h"
#include "context/fatal_error.h"
#include "platform/lpengine/cplex_library.h"
#include "platform/lpengine/xpress_library.h"
#include "output/active_set_debug_files.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "solve/undefined_at_start.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kHybridLimit = 10000;  // hybrid means MA57 from this many variables on
constexpr int32_t kSqpPenaltyRowLimit = 1000;
constexpr double kLpTrustRadius = 1e100;
constexpr double kLpRadiusFactor = 0.8;
constexpr double kMaxPenalty = 1e20;
constexpr double kActiveTol = 1e-8;
constexpr int32_t kMaxPenaltyDecreases = 3;
constexpr int32_t kConLinear = 1;
constexpr int32_t kGaussNewton = 7;

bool hasIntegerVariables(const ZV_context *zc) {
  for (int32_t j = 0; zc->pre_xType != nullptr && j < zc->pre_n; ++j) {
    if (integerVariableType(zc->pre_xType[j])) return true;
  }
  return false;
}

// MA97 and MA86 are treated as the hybrid choice, which depends on size: n = 9999 gives MA27 and n
// = 10000 gives MA57. Other solvers pass through unchanged.
int32_t methodLinsolver(int32_t linsolver, int32_t n) {
  if (linsolver == ZV_LINSOLVER_MA97 || linsolver == ZV_LINSOLVER_MA86) linsolver = ZV_LINSOLVER_HYBRID;
  if (linsolver != ZV_LINSOLVER_HYBRID) return linsolver;
  return n < kHybridLimit ? ZV_LINSOLVER_MA27 : ZV_LINSOLVER_MA57;
}

// Inequality rows of constraints that are not linear (two for a ranged one).
int32_t nonlinearInequalityRows(const ZV_context *zc) {
  // Without constraint types each constraint counts as not linear. Equalities (type 4) add nothing
  // here, since they are counted separately.
  int32_t rows = 0;
  for (int32_t k = 0; k < zc->pre_m; ++k) {
    if (zc->pre_cType != nullptr && zc->pre_cType[k] == kConLinear) continue;
    const int32_t type = zc->conType[k];
    rows += type == 3 ? 2 : (type == 1 || type == 2) ? 1 : 0;
  }
  return rows;
}

// Chooses which rows get penalty columns in the LP: none (mode 0), all (mode 1) or only those of
// constraints that are not linear (mode 2). It reads numCompCons and misqpMode, so both must be
// set before. A crossover takes mode 1 whatever the options say.
void setUpPenalty(ZV_context *zc, ActiveSetState *as) {
  const bool sqp = zc->resolvedAlgorithm == ZV_ALG_ACT_SQP;
  const int32_t qpPenalty = zc->options.act_qppenalty;
  as->penaltyColsAllowed = 1;
  // Only an SQP run without integer variables can lose its penalty columns. The automatic setting
  // keeps them below 1000 constraints, so pre_m = 999 has them and pre_m = 1000 does not.
  if (sqp && as->misqpMode == 0) {
    as->penaltyColsAllowed = qpPenalty != ZV_ACT_QPPENALTY_NONE &&
                             (qpPenalty != ZV_ACT_QPPENALTY_AUTO || zc->pre_m < kSqpPenaltyRowLimit);
  }
  const int32_t ncc = as->rows.numCompCons;
  if (zc->crossoverMode == 0 && (zc->pre_isLinear != 0 || as->penaltyColsAllowed == 0)) {
    as->lpPenaltyMode = 0;
    as->nEqPenalized = as->nIneqPenalized = 0;
  } else if (zc->crossoverMode == 0 && zc->options.act_lppenalty == ZV_ACT_LPPENALTY_NONLINEAR) {
    as->lpPenaltyMode = 2;
    as->nEqPenalized = zc->pre_nNonlinEq;
    // Complementarity rows are penalized in both penalty modes, hence ncc in either count.
    as->nIneqPenalized = nonlinearInequalityRows(zc) + ncc;
  } else {
    as->lpPenaltyMode = 1;
    as->nEqPenalized = zc->pre_nEq;
    as->nIneqPenalized = zc->pre_nIneq + zc->pre_nRanged + ncc;
  }
}

// Derives the sizes that activeSetAllocWork later allocates by, so it has to run before any work
// array is written.
void setUpDimensions(ZV_context *zc, ActiveSetState *as) {
  OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n, ncc = zc->pre_ncc;
  r.numCompCons = ncc;
  r.hasCompCons = ncc > 0;
  r.compConsVar1 = zc->pre_ccIndexList1;
  r.compConsVar2 = zc->pre_ccIndexList2;
  setUpPenalty(zc, as);
  as->plaEnabled = as->plaPieces = 0;
  r.nEq = zc->pre_nEq;
  // A ranged constraint takes two rows and a complementarity pair one. With 3 constraints, one of
  // them ranged, and 2 pairs there are 3 + 1 + 2 = 6 rows.
  r.nRows = as->lpRows = zc->pre_m + zc->pre_nRanged + ncc;
  r.nIneqRows = zc->pre_nIneq + zc->pre_nRanged + ncc;
  // An equality can be violated in both directions and needs two columns, an inequality one. With
  // 1 equality and 3 inequality rows penalized, that makes 2 + 3 = 5 columns.
  const int32_t penaltyCols = 2 * as->nEqPenalized + as->nIneqPenalized;
  as->lpCols = n + (as->lpPenaltyMode != 0 ? penaltyCols : 0);
  as->rangedJacNnz = 0;
  // Entries of ranged constraints occur in both of their rows and are counted a second time. With
  // 10 Jacobian entries, 4 of them in ranged constraints, and one complementarity pair, rowJacNnz
  // is 10 + 2 + 4 = 16.
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) as->rangedJacNnz += zc->conType[zc->pre_jacIndexCons[k]] == 3;
  r.rowJacNnz = zc->pre_nnzJ + 2 * int64_t{ncc} + as->rangedJacNnz;
  // Each penalty column holds a single nonzero, so the column count is also its entry count. The
  // last term is zero while plaPieces is 0.
  as->lpNnz = r.rowJacNnz + (as->lpPenaltyMode != 0 ? penaltyCols : 0) + 4 * int64_t{n} * as->plaPieces;
}

// Marks the variables without a diagonal entry in the Hessian pattern.
void markMissingDiagonal(ZV_context *zc, ActiveSetState *as) {
  const int32_t n = zc->pre_n, hessopt = zc->resolvedHessopt;
  as->noDiagHessCount = 0;
  // Cleared before the early return, so runs that need no marks see an all-zero array and a zero
  // count.
  for (int32_t j = 0; j < n; ++j) as->asMissingDiag[j] = 0;
  const bool marked = hessopt == ZV_HESSOPT_EXACT || hessopt == ZV_HESSOPT_LBFGS || hessopt == kGaussNewton;
  if (zc->resolvedAlgorithm != ZV_ALG_ACT_SQP || !marked) return;
  // Every variable starts as missing and loses the mark when its diagonal entry is found. For n =
  // 3 with entries (0,0) and (2,2), only variable 1 stays marked and the count is 1.
  for (int32_t j = 0; j < n; ++j) as->asMissingDiag[j] = 1;
  for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
    if (zc->pre_hessIndexVars1[k] == zc->pre_hessIndexVars2[k]) as->asMissingDiag[zc->pre_hessIndexVars1[k]] = 0;
  }
  for (int32_t j = 0; j < n; ++j) as->noDiagHessCount += as->asMissingDiag[j];
}

// Returns 0, the failure outcome of the set-up functions, so that callers can write return
// fail(...).
int fail(ZV_context *zc, int32_t code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  return 0;
}

// The models of the LP engine. The second one is made afresh at its first
// use (the multiplier LP loads it whole): most runs never solve it, and an
// empty Clp model is costly to build.
int createLpEngine(ZV_context *zc) {
  const int32_t engine = zc->options.act_lpsolver;
  if (engine == ZV_ACT_LPSOLVER_CPLEX || engine == ZV_ACT_LPSOLVER_XPRESS) {
    // A fatal error thrown while the library's problems are created ends here as an ordinary
    // failure carrying its own code; a plain refusal gives -501.
    try {
      const int made = engine == ZV_ACT_LPSOLVER_CPLEX ? createCplexProblems(zc) : createXpressProblems(zc);
      return made != 0 ? 1 : fail(zc, -501);
    } catch (const ZvFatalError &e) {
      return fail(zc, e.code);
    }
  }
  // An existing first model is reused. The second handle is nulled after the deletion, since it
  // would otherwise point to a freed model.
  if (zc->lpClpHandle == nullptr) zc->lpClpHandle = clpcNewModel();
  clpcDeleteModel(zc->lp2ClpHandle);
  zc->lp2ClpHandle = nullptr;
  if (zc->lpClpHandle == nullptr) {
    writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "\nCould not create CLP model.\n");
    return fail(zc, -501);
  }
  return 1;
}

// Puts the per-run state back to its start values. It needs the dimensions and the allocated
// arrays, because resetLpStart works on the LP basis and step.
void setConstants(ZV_context *zc, ActiveSetState *as) {
  as->maxPenalty = kMaxPenalty;
  as->activeTol = kActiveTol;
  as->maxPenaltyDecreases = kMaxPenaltyDecreases;
  // The start counts as an accepted step. With 0 here, a problem without rows would have its first
  // Hessian request skipped as current.
  as->stepAccepted = 1;
  as->lastStepType = 1;
  as->alphaMax = as->stepAlpha = 1.0;
  as->penaltyRaiseFlag = as->penaltyRaiseCount = as->largePenaltyCount = as->penaltyDecreases = 0;
  as->skipLp = as->linFeasible = as->signChanges = as->sqpQpStep = 0;
  as->maxIntegerStep = 0.0;
  as->restarted = as->misqpRestarted = as->illCondCount = as->illCondFlag = 0;
  as->bestFeasError = as->bestOptError = DBL_MAX;
  as->lpModelLoaded = 0;
  as->eqpRegLast = 0.0;
  as->eqpSolveTotal = 0;
  as->gradUpdateAllowed = as->finalLpAllowed = 1;
  as->crossoverFailed = as->stationaryStart = 0;
  as->penaltyAtStart = zc->penaltyParam;
  as->lpReload = 1;
  const int32_t n = zc->pre_n;
  as->xNorm = blasDnrm2(zc, n, zc->pre_x, 1);
  // A crossover keeps stepNorm and optError from before; feasError is computed anew in
  // evaluateStart in either case.
  if (zc->crossoverMode == 0) {
    as->stepNorm = 0.0;
    as->feasError = as->optError = DBL_MAX;
  }
  as->socNorm = 0.0;
  const int32_t parametric = zc->options.act_parametric;
  // The "maybe" setting turns the parametric LP on only for bound-constrained problems with at
  // least one finite bound.
  as->parametricLp = parametric == ZV_ACT_PARAMETRIC_YES ||
                     (parametric == ZV_ACT_PARAMETRIC_MAYBE && zc->pre_isBoundConstrained != 0 &&
                      zc->pre_nFiniteBnds > 0);
  as->sqpAllowed = zc->resolvedAlgorithm == ZV_ALG_ACT_SQP && zc->pre_isLinear == 0 && zc->isSqpQpSubproblem == 0;
  // Radii.
  const double rootN = std::sqrt(static_cast<double>(n));
  // The radius grows with the square root of n, and the LP radius divides that factor out again
  // because it bounds each variable separately. For n = 100 and delta = 1, trustRadius is 10 and
  // lpRadius is 0.8 * 10 / 10 = 0.8. An LP gets a radius so large that it does not limit the step.
  as->trustRadius = zc->pre_isLinear != 0 ? kLpTrustRadius : rootN * zc->options.delta;
  as->lpRadiusFactor = kLpRadiusFactor;
  as->integerRadius = as->prevIntegerRadius = std::floor(as->trustRadius);
  if (hasConstraintsOrBounds(zc)) {
    resetLpStart(zc, as->rows.nRows, as->lpCols, as->lpBasis, as->lpStep, as->lpRowWork);
    as->lpRadius = kLpRadiusFactor * as->trustRadius / rootN;
  }
}

// The start point: objective, rows and row Jacobian; 0 on an undefined value.
int evaluateStart(ZV_context *zc, ActiveSetState *as) {
  OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n, m = zc->pre_m;
  for (int32_t j = 0; j < n; ++j) as->x[j] = as->xStart[j] = zc->pre_x[j];
  as->fCurrent = zc->pre_f;
  // The objective and the rows are both checked before giving up, so one run reports both
  // problems.
  bool defined = true;
  if (!std::isfinite(zc->pre_f)) {
    defined = false;
    logMessage(zc, "ERROR: Objective function undefined at the initial point.\n");
    logMessage(zc, "       Please choose an initial point where the objective is defined.\n");
  }
  // The row maps come first, as the one-sided rows and Jacobian entries are placed through them.
  buildSplitRowMaps(zc, m, r.nRows, r.nEq, zc->conType, r.conToRow, r.rowToCon);
  const int32_t bad = computeSplitRowValues(zc, r, m, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->conType,
                                            as->rowValues, as->x);
  if (bad >= 0) {
    defined = false;
    logUndefinedConstraintAtStart(zc, bad);
  }
  if (!defined) return fail(zc, -502);
  // Column counts precede the values, since entries are positioned from the column starts.
  countSplitJacobianColumns(zc, r, n, zc->pre_nnzJ, zc->pre_jacIndexVars, zc->pre_jacIndexCons, zc->conType);
  zc->returnCode = buildSplitJacobian(zc, r, n, zc->pre_objGrad, as->gradient, &as->gradNormInf, as->x);
  if (zc->returnCode < 0) return fail(zc, zc->returnCode);
  // Needs the gradient and Jacobian just built: they are the baseline for the first quasi-Newton
  // update.
  keepStartDerivatives(zc, *as);
  if (hasConstraintsOrBounds(zc)) buildLpMatrixPattern(zc);
  as->infeasCurrent = splitRowInfeasibility(r, as->rowValues);
  as->feasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  // The scale is set once per solve and never falls below 1: a start error of 0.2 gives 1, an
  // error of 50 gives 50. Later runs and crossovers leave it alone.
  if (zc->feasScaleSet == 0 && zc->crossoverMode == 0) {
    zc->feasScaleSet = 1;
    zc->feasErrorScale = std::max(1.0, as->feasError);
  }
  return 1;
}

}  // namespace

// The order matters: misqpMode feeds the penalty choice, the dimensions size the arrays, and the
// arrays must exist before the marks, constants and start values are written.
int activeSetInit(ZV_context *zc) {
  ActiveSetState *as = ensureActiveSetState(zc);
  zc->solveState = SOLVE_STATE_REENTER;
  zc->restartCount = 0;
  if (openActiveSetDebugFiles(zc) == 0) return fail(zc, zc->returnCode);
  const int32_t n = zc->pre_n;
  as->misqpMode = zc->resolvedAlgorithm == ZV_ALG_ACT_SQP && zc->crossoverMode == 0 && hasIntegerVariables(zc);
  as->sqp.unboundedRay = 0;
  // The context itself is switched to hybrid, while asLinsolver below holds the concrete solver
  // picked for this size.
  if (zc->resolvedLinsolver == ZV_LINSOLVER_MA97 || zc->resolvedLinsolver == ZV_LINSOLVER_MA86) {
    zc->resolvedLinsolver = ZV_LINSOLVER_HYBRID;
  }
  as->asLinsolver = methodLinsolver(zc->resolvedLinsolver, n);
  as->asBackEnd = as->asLinsolver;
  setUpDimensions(zc, as);
  // A problem without constraints or bounds solves no LP, so it runs without an engine and cannot
  // fail with -501.
  if (hasConstraintsOrBounds(zc) && createLpEngine(zc) == 0) return 0;
  activeSetAllocWork(zc, n, zc->pre_m);
  startLpSubproblem(as);
  markMissingDiagonal(zc, as);
  setConstants(zc, as);
  // Repairs of the augmented system start afresh; those of the KKT system
  // continue the count of a barrier run this crossover follows.
  const BarrierState *bs = zc->barrierState;
  const bool afterBarrier = zc->crossoverMode != 0 && bs != nullptr;
  as->regularizeAug = as->augSingular = 0;
  as->regularizeKkt = afterBarrier ? bs->regularize_kkt : 0;
  as->kktSingular = afterBarrier ? bs->kktSingular : 0;
  as->asMa57Expansions = 0;
  setActiveSetSystemControls(zc, as);
  if (evaluateStart(zc, as) == 0) return 0;
  // Comes last because the incumbent starts from the feasibility error that evaluateStart has just
  // computed.
  if (as->misqpMode != 0) misqpStartIncumbent(zc, *as, as->feasError);
  return 1;
}
