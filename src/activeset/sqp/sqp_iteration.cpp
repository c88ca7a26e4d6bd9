// The SQP iteration of the active-set method: whether the iteration takes a
// QP step, its set-up after an accepted step (Hessian model at x, its base
// copy for the QP, the nested algorithm, no elastic columns where they are
// not allowed), and the gating of the EQP correction. Outcome of the set-up:
// 0, or 1 when the Hessian evaluation failed.
#include <algorithm>

#include "activeset/active_set_derivatives.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/sqp/qp_subproblem.h"
#include "activeset/sqp/sqp_step.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

void decideSqpIteration(ZV_context *zc, ActiveSetState &as) {
  SqpQpData &s = as.sqp;
  // A model without constraints and bounds has no LP engine to fall back on.
  const bool sqp = zc->resolvedAlgorithm == ZV_ALG_ACT_SQP && as.sqpAllowed != 0 && hasConstraintsOrBounds(zc) &&
                   (as.stepAccepted != 0 || as.misqpMode != 0);
  if (sqp) {
    as.sqpIteration = as.sqpQpStep = 1;
    s.sqpFallback = 0;
    return;
  }
  s.sqpFallback = as.sqpIteration != 0 ? 1 : 0;
  if (s.sqpFallback != 0 && (zc->pre_isLinear != 0 || as.penaltyColsAllowed == 0)) as.lpPenaltyMode = 1;
  as.sqpIteration = as.sqpQpStep = 0;
}

int sqpSetUp(ZV_context *zc, ActiveSetState &as) {
  if (as.sqpQpStep == 0 || as.stepAccepted == 0) return 0;
  if (as.iterationCount == 0) {
    conToSplitMultipliers(zc, as.rows, zc->pre_m, zc->conType, zc->pre_l, as.rows.rowMultipliers);
  }
  if (evalActiveSetHessian(zc, as, 1, EVALH, as.x, as.rows.rowMultipliers) != 0) return 1;
  captureSqpBaseHessian(zc);
  as.sqp.shift = 0.0;
  zc->resolvedActQpalg = resolvedQpAlgorithm(zc);
  if (zc->pre_isLinear != 0 || as.penaltyColsAllowed == 0) as.lpPenaltyMode = 0;
  return 0;
}

bool sqpEqpWanted(const ActiveSetState &as) {
  return as.sqp.shift > 0.0 && as.sqp.skipEqp == 0;
}

void sqpDropEqpCorrection(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  as.eqpUsed = 0;
  std::fill(as.eqpStep, as.eqpStep + n, 0.0);
  std::fill(as.eqpMinusCauchy, as.eqpMinusCauchy + n, 0.0);
  as.eqpStepNorm = 0.0;
}
