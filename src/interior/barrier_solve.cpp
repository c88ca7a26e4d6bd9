// The barrier iteration state machine: barrierInit, then one state routine
// after the other as stepState names them, until one finishes the run
// through barrierFinish. A failing barrierInit returns at once.
#include "interior/barrier_solve.h"

#include <algorithm>

#include "eval/findiff_noise.h"
#include "interior/cg/barrier_cg_states.h"
#include "interior/derivatives/barrier_derivs.h"
#include "interior/direct/barrier_direct_step.h"
#include "interior/derivatives/barrier_hessian.h"
#include "interior/barrier_fixed_point.h"
#include "interior/barrier_init.h"
#include "interior/linesearch/barrier_line_search.h"
#include "interior/multipliers/barrier_ls_multipliers.h"
#include "interior/feasibility/barrier_restart.h"
#include "interior/barrier_states.h"
#include "interior/termination/barrier_termination.h"
#include "linalg/blas.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "zorvan.h"

namespace {

constexpr double kHugeMultipliers = 1e16;
constexpr double kHugeRelativeMultipliers = 1e8;

const BarrierIterationRoutines kDefaultRoutines{
    factorBarrierAug,   barrierLsMultipliers,  barrierDirectStep, barrierCgStep,
    barrierLineSearch,  barrierCheckTermination, barrierEvalHessian, barrierHessVecProduct,
    barrierEvalDerivs,  barrierRestart,        nullptr};

StateOutcome runState(BarrierRun &run) {
  if (run.routines.onState != nullptr) run.routines.onState(run.zc, run.bs->stepState);
  switch (run.bs->stepState) {
    case BAR_STATE_FACTOR_AUG: return factorAugState(run);
    case BAR_STATE_MULTIPLIERS: return multiplierState(run);
    case BAR_STATE_TERMINATION: return terminationState(run);
    case BAR_STATE_END_ITERATION: return endIterationState(run);
    case BAR_STATE_DIRECT_STEP: return directStepState(run);
    case BAR_STATE_DIRECT_NORMS: return directNormsState(run);
    case BAR_STATE_LINE_SEARCH: return lineSearchState(run);
    case BAR_STATE_BOOKKEEPING: return bookkeepingState(run);
    case BAR_STATE_REJECTED: return rejectedState(run);
    case BAR_STATE_ACCEPTED: return acceptedState(run);
    case BAR_STATE_SLACK_SHIFT: return slackShiftState(run);
    case BAR_STATE_CG_NORMAL:
    case BAR_STATE_CG_HESS_NORMAL:
    case BAR_STATE_CG_TANGENTIAL:
    case BAR_STATE_CG_COMPOSE:
      return run.routines.cgStep(run.zc) != 0 ? STATE_FINISH : STATE_CONTINUE;
    default:
      return STATE_FINISH;
  }
}

}  // namespace

const BarrierIterationRoutines &defaultBarrierIterationRoutines() { return kDefaultRoutines; }

LinsysFactorStatus factorBarrierAug(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->linsysShared == 0) return factoraug(zc);
  bs->kktHoldsAug = 1;
  barrierKKTform(zc, 1);
  return barrierKKTfactor(zc, zc->linsysData[LINSYS_KKT].dim + 1);
}

bool directAlgorithm(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

bool hugeMultiplierNorm(const BarrierState *bs, double norm, bool relative) {
  return norm >= kHugeMultipliers || (relative && norm >= kHugeRelativeMultipliers * std::max(1.0, bs->gradNorm0));
}

double norm2(ZV_context *zc, int64_t n, const double *v) {
  return n > 0 ? blasDnrm2(zc, static_cast<int32_t>(n), v, 1) : 0.0;
}

void barrierSolveWith(ZV_context *zc, const BarrierIterationRoutines &routines) {
  startFDErrorRun(zc);
  zc->runFCEvals = 0;
  if (barrierInit(zc) < 0) return;
  BarrierState *bs = zc->barrierState;
  // The objective of the iterate and the multipliers of the kept candidate
  // start as the presolved ones.
  bs->measures.objValue = zc->pre_f;
  if (zc->pre_l != nullptr) std::copy(zc->pre_l, zc->pre_l + zc->pre_m + zc->pre_n, bs->preLambda);
  BarrierRun run{zc, bs, routines};
  bs->stepState = BAR_STATE_FACTOR_AUG;
  while (runState(run) == STATE_CONTINUE) {
  }
  barrierFinish(zc);
}

void barrierSolveRun(ZV_context *zc, int) {
  if (barrierSolveAtFixedPoint(zc)) return;
  barrierSolveWith(zc, kDefaultRoutines);
}
