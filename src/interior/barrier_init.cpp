// Start of a barrier run, in the order the later steps rely on: cones and
// back ends, penalised constraints, dimensions and layout, scalars, the
// checked initial point with its slacks, feasible mode, first derivatives
// and the CG preconditioner. Returns 0, -1 after a recorded failure, or the
// code of a failing cone step (-507, -204).
#include "interior/barrier_init.h"

#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "interior/derivatives/barrier_derivs.h"
#include "interior/state/barrier_layout.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/derivatives/barrier_quasi_newton.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/feasibility/comp_penalty.h"
#include "output/barrier_debug_files.h"
#include "interior/cones/cone_identify.h"
#include "interior/cones/cone_restart_point.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cones/cone_records.h"
#include "interior/cones/cone_reformulate.h"
#include "interior/feasibility/constraint_penalty.h"
#include "interior/feasibility/feas_switch.h"
#include "linalg/blas.h"
#include "linalg/timers.h"
#include "linsys/cg_precond.h"
#include "linsys/linsys_data.h"
#include "output/iter_log.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "solve/undefined_at_start.h"
#include "zorvan.h"

namespace {

constexpr int kUndefinedAtStart = -502;
constexpr int kAllocationFailed = -503;
constexpr int kNotAvailable = -600;
constexpr double kPenaltyVarStart = 0.1;
constexpr double kFlexAltCap = 1e8;
constexpr double kFlexAltFactor = 100.0;
constexpr int kSetupWallSlot = 10;  // set-up time, started by the option checks

bool direct(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

bool usesCgPreconditioner(const ZV_context *zc) {
  const int32_t alg = zc->resolvedAlgorithm;
  return zc->options.cg_precond == ZV_CG_PRECOND_CHOL && (alg == ZV_ALG_BAR_DIRECT || alg == ZV_ALG_BAR_CG) &&
         zc->barrierState->switchMode == 0;
}

int fail(ZV_context *zc, int code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  return -1;
}

// Cones of the run: identified on the first run of the direct algorithm
// with the exact Hessian, else dropped and the norm terms carried as
// quadratics. Returns 0, or -507 / -204 from a bad norm term.
int setUpCones(ZV_context *zc, bool restart) {
  zc->numConesIdentified = 0;
  if (!restart && direct(zc) && zc->resolvedHessopt == ZV_HESSOPT_EXACT) return identifyCones(zc);
  resetConeData(zc, nullptr, 0);
  if (zc->model != nullptr && zc->model->nL2Norms > 0) return reformulateCones(zc);
  if (zc->barrierState->restartKind == RESTART_CONE_REBUILD && direct(zc) &&
      zc->resolvedHessopt == ZV_HESSOPT_EXACT) {
    rebuildRestartCones(zc);
  }
  return 0;
}

// The presolved objective and constraint values must be defined at the start.
int checkInitialPoint(ZV_context *zc) {
  if (!std::isfinite(zc->pre_f)) {
    logMessage(zc, "ERROR: Objective function undefined at the initial point.\n");
    logMessage(zc, "       Please choose an initial point where the objective is defined.\n");
    return fail(zc, kUndefinedAtStart);
  }
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    if (std::isfinite(zc->pre_c[i])) continue;
    logUndefinedConstraintAtStart(zc, i);
    return fail(zc, kUndefinedAtStart);
  }
  return 0;
}

// Extra variables and slacks of the initial point: set up as for a first
// run (without zeroing on a restart), then the restarts into and out of the
// feasibility problem and the cone rebuild put in the point the last run
// saved. The switched run takes its barrier parameter from the residual.
void initialExtrasAndSlacks(ZV_context *zc, bool restart) {
  BarrierState *bs = zc->barrierState;
  const int32_t kind = bs->restartKind;
  initPenaltyVars(zc, 0, bs->x, kPenaltyVarStart);
  if (!restart) {
    zeroRelaxVars(zc, bs->x);
    bs->savedRelaxedEq = bs->numRelaxedEq;
  }
  if (bs->cones.numCones > 0) initSOConeConsStuff(zc);
  if (bs->cones.numReformulated > 0) initReformAux(zc, restart ? 0 : 1);
  slacksFromIterate(zc, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->conType, bs->boundVar,
                    zc->resolvedBarSlackboundpush, bs->boundSide, bs->boundValue, bs->x);
  if (!restart) return;
  if (kind == RESTART_INTO_FEAS_PROBLEM) {
    restorePointForFeasProblem(zc);
    if (formfc(zc, bs->x, &bs->fBar, bs->conResid) == 0) muFromInfeasibility(zc);
  } else if (kind == RESTART_FROM_FEAS_PROBLEM) {
    restorePointAfterFeasProblem(zc);
  } else if (kind == RESTART_CONE_REBUILD) {
    restoreRestartPoint(zc);
  }
}

// The start point evaluated on the run's own terms; -1 when the evaluation
// failed or, on a first run, the host could not evaluate the point twice
// (-502): an iteration from an undefined point only rejects trials until it
// gives up. The start phase had the point's values defined, so a first
// undefined evaluation may be the host's passing failure.
int evaluateStart(ZV_context *zc, bool restart) {
  BarrierState *bs = zc->barrierState;
  if (bs->feasModeAllowed != 0 || bs->conHonorBnds != 0) {
    const double tol = zc->options.bar_feasmodetol;
    checkStrictFeasibility(zc, bs->x, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds,
                           bs->feasMode, &bs->feasReached, &bs->trialInterior, tol, tol);
  }
  const int32_t reached = bs->feasReached;
  if (formfc(zc, bs->x, &bs->fBar, bs->conResid) != 0) return -1;
  if (bs->evalDefined == 0 && !restart && formfc(zc, bs->x, &bs->fBar, bs->conResid) != 0) return -1;
  if (bs->evalDefined == 0 && !restart) {
    logMessage(zc, "ERROR: Could not evaluate objective or constraints at the initial point.\n");
    logMessage(zc, "       Please try a different initial point.\n");
    zc->returnCode = kUndefinedAtStart;
    return -1;
  }
  bs->feasReached = reached;
  bs->fPenalized = bs->fPenalizedTrial;
  return 0;
}

void startFeasibleMode(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bool started = false;
  if (bs->feasModeAllowed != 0 && bs->feasReached != 0) {
    bs->feasMode = 1;
    zc->resolvedHonorbnds = ZV_HONORBNDS_ALWAYS;
    std::fill(bs->varHonorBounds, bs->varHonorBounds + zc->pre_n, 1);
    started = true;
  } else if (bs->feasModeAllowed == 0 && bs->conHonorBnds != 0 && bs->honoredConsFeasible != 0) {
    bs->feasMode = 1;
    started = true;
  }
  if (started && bs->feasModeAnnounced == 0) {
    if (zc->options.outlev > 1) logMessage(zc, "Starting feasible mode...\n");
    bs->feasModeAnnounced = 1;
  }
  if (started || zc->resolvedHonorbnds == ZV_HONORBNDS_ALWAYS || bs->penaltyActive != 0 || zc->pre_ncc > 0) {
    bs->altNormalStep = 0;
    std::fill(bs->slackStepFrac, bs->slackStepFrac + bs->numSlacks, 1.0);
    resetSlacks(zc, bs->mu, bs->x, &bs->fBar, bs->conResid, bs->slackResetVec, 0);
  }
}

double norm2(ZV_context *zc, int32_t n, const double *v) { return n > 0 ? blasDnrm2(zc, n, v, 1) : 0.0; }

void residualMeasures(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  double largest = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) largest = std::max(largest, std::fabs(bs->conResid[i]));
  bs->maxAbsConResid = largest;
  if (zc->resolvedBarPenaltyrule == 2) {
    const double r = kFlexAltFactor * norm2(zc, bs->numDual, bs->conResid);
    bs->penaltyFloorAlt = std::min(kFlexAltCap, std::max(bs->penaltyFloorAlt, r));
  }
}

void startNorms(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->xNorm = norm2(zc, bs->numVars, bs->x);
  bs->conResidNorm = bs->conResidNormPrev = norm2(zc, bs->numDual, bs->conResid);
  bs->l1Infeasibility = sumInfeasibilities(zc, zc->pre_m, zc->pre_n, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds,
                                           zc->pre_x, zc->pre_xLoBnds, zc->pre_xUpBnds, nullptr, nullptr);
  const bool convexStart = zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX;
  bs->initialPointPhase = 0;
  if (convexStart && zc->nIters == 0) {
    bs->initialPointPhase = 1;
    if (zc->resolvedAlgorithm == ZV_ALG_BAR_CG) bs->trustRadius = 1e20;
  } else if (convexStart && direct(zc) && bs->restartCode != 0) {
    bs->initialPointPhase = 1;
  }
}

int setUpCgPreconditioner(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (!usesCgPreconditioner(zc) || bs->cgPrecond == nullptr) return 0;
  const CgPrecondInput in = barrierCgPrecondInput(zc);
  const int status = cgPreconditionerSetup(zc, bs->cgPrecond, in, zc->options.cg_pmem);
  if (status == 0) return 0;
  return fail(zc, status > 0 ? kAllocationFailed : kNotAvailable);
}

// Steps before the arrays: cones, switch rule, restart kind, penalised and
// relaxed constraints.
int prepareRun(ZV_context *zc, bool restart) {
  BarrierState *bs = zc->barrierState;
  if (!restart) {
    bs->restartCode = 0;
    bs->restartKind = RESTART_FIRST_RUN;
    if (openBarrierDebugFiles(zc) == 0) {
      zc->solveState = SOLVE_STATE_DONE;
      return -1;
    }
  }
  const int rc = setUpCones(zc, restart);
  if (rc != 0) return rc;
  chooseSwitchRule(zc);
  if (bs->restartKind == 7) bs->restartKind = bs->switchMode != 0 ? RESTART_SWITCHED_PROBLEM : RESTART_MAIN_PROBLEM;
  selectPenaltyCons(zc);
  countRelaxedEq(zc);
  bs->hasComplementarity = zc->pre_ncc > 0 ? 1 : 0;
  return 0;
}

// The host's honour-bounds marks, resolved per presolved variable, start
// every solve's marks; restarts keep the marks the runs added.
void seedHonourMarks(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    bs->varHonorBounds[j] = zc->pre_xHonorBnds != nullptr && zc->pre_xHonorBnds[j] == ZV_HONORBNDS_ALWAYS ? 1 : 0;
  }
}

// The termination test at a restart's first point still measures the last
// step; the entries a restart adds (more variables or slacks) were never
// written, so they start at 0, as does a solve's first step.
void clearGrownStep(ZV_context *zc, int32_t kept) {
  BarrierState *bs = zc->barrierState;
  if (bs->numPrimal > kept) std::fill(bs->stepDir + kept, bs->stepDir + bs->numPrimal, 0.0);
}

}  // namespace

CgPrecondInput barrierCgPrecondInput(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  CgPrecondInput in{};
  in.numVars = bs->numVars;
  in.numEqRows = bs->numEqRows;
  in.numIneqRows = bs->numIneqRows;
  in.coneDim = bs->cones.coneDim;
  in.reformRows = bs->cones.reformRows;
  in.numFixed = bs->numFixed;
  in.numBoundRows = bs->numBoundRows;
  in.jacNnz = bs->jacNnz;
  in.jacRow = bs->jacRow;
  in.jacCol = bs->jacCol;
  in.jacValues = bs->jacValues;
  in.hessNnz = zc->pre_nnzH;
  in.hessRow = zc->pre_hessIndexVars1;
  in.hessCol = zc->pre_hessIndexVars2;
  in.hessValues = zc->pre_hess;
  in.x = bs->x;
  in.lambda = bs->lambda;
  return in;
}

void allocCgPrecondArrays(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (!usesCgPreconditioner(zc) || bs->cgPrecond != nullptr) return;
  void *record = nullptr;
  allocBytes(zc, &record, sizeof(CgPrecond));
  bs->cgPrecond = static_cast<CgPrecond *>(record);
}

void countEqJacColumns(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = bs->numVars;
  allocInt64s(zc, &bs->eqJacColStart, static_cast<uint64_t>(n) + 1);
  std::fill(bs->eqJacColStart, bs->eqJacColStart + n + 1, 0);
  const int32_t fixedEnd = bs->numConRows + bs->numFixed;
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int32_t row = bs->jacRow[k], col = bs->jacCol[k];
    const bool exact = row < bs->numEqRows || (row >= bs->numConRows && row < fixedEnd);
    if (exact && col < n) ++bs->eqJacColStart[col + 1];
  }
  for (int32_t j = 0; j < n; ++j) bs->eqJacColStart[j + 1] += bs->eqJacColStart[j];
}

int barrierInit(ZV_context *zc) {
  BarrierState *bs = ensureBarrierState(zc);
  const bool restart = bs->restartPending != 0;
  zc->solveState = SOLVE_STATE_REENTER;
  zc->solveWorkBegin = 1;  // the solve's work area is in use
  int rc = prepareRun(zc, restart);
  if (rc != 0) return rc;
  if (bs->cones.numCones > 0) countConeKktNnz(zc);

  const int32_t keptStep = restart ? bs->numPrimal : 0;
  sizeBarrierProblem(zc, bs->restartKind);
  if (!restart) seedHonourMarks(zc);
  clearGrownStep(zc, keptStep);
  bs->proxActive = zc->options.bar_switchobj != ZV_BAR_SWITCHOBJ_NONE && zc->pre_objType != -1 ? 1 : 0;
  bs->cgArraysReady = 0;
  allocCgPrecondArrays(zc);
  setPenaltyParameters(zc);
  resetBarrierState(zc);
  if (zc->pre_ncc > 0) startCompConsPenalty(zc);
  bs->quasiNewtonCopies = zc->quasiNewtonAllocated;
  syncBarrierPhase(zc);
  rc = buildBarrierPatterns(zc);
  if (rc != 0) return fail(zc, rc > 0 ? kAllocationFailed : kNotAvailable);
  initialMu(zc);
  if (bs->numEqRows + bs->numFixed > 0 && bs->jacNnzEq > 0 && usesCgPreconditioner(zc)) countEqJacColumns(zc);
  setUpLinearSystems(zc);
  if (zc->solveState == SOLVE_STATE_DONE) return -1;

  bs->objEvalValue = zc->pre_f;
  std::copy(zc->pre_x, zc->pre_x + zc->pre_n, bs->x);
  if (checkInitialPoint(zc) != 0) return -1;
  initialExtrasAndSlacks(zc, restart);
  if (!restart) {
    bs->feasErr = bs->feasErr0 = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
    if (zc->options.outlev > 1) printIterLogHeader(zc, zc->options.outlev, 0, zc->pre_f, bs->feasErr);
    if (zc->options.debug == ZV_DEBUG_PROBLEM && zc->timers != nullptr) timerAccumulate(zc->timers, kSetupWallSlot);
  }
  if (evaluateStart(zc, restart) != 0) return fail(zc, zc->returnCode != 0 ? zc->returnCode : kUndefinedAtStart);
  startFeasibleMode(zc);
  residualMeasures(zc);

  const InitialDerivsResult d =
      barrierSetInitialDerivs(zc, bs->x, zc->pre_objGrad, zc->pre_jac, bs->objGrad, bs->jacValues, bs->mu);
  zc->returnCode = d.code;
  if (d.code < 0) {
    // The run cannot go on: the solve ends here as well.
    bs->restartPending = 0;
    zc->solveState = SOLVE_STATE_DONE;
    return -1;
  }
  bs->gradNormInit = bs->gradNorm0;
  if (bs->quasiNewtonCopies != 0) keepDerivativesForQuasiNewton(zc);
  clearRestartRequest(zc);
  startNorms(zc);
  if (bs->switchEnabled != 0) updateSwitchResid(zc, bs->conResid, bs->x);
  if (!restart && zc->options.outlev > 1 && zc->options.debug == ZV_DEBUG_PROBLEM) {
    printBarrierDebugHeaders(zc, zc->barrierDebugFiles, bs->numDual, 0, bs->conResid, bs->objEvalValue,
                             bs->feasErr, bs->mu, bs->trustRadius, bs->penaltyFloor, bs->fBar);
  }
  return setUpCgPreconditioner(zc);
}
