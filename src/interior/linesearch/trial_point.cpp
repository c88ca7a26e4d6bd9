// Trial points from a point and a step (slacks move relatively), and the
// bound tests of a point: strict interiority of the variables and the
// feasible-mode test of the constraints.
#include <algorithm>

#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "interior/cones/cone_steplength.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

void buildTrialPoint(ZV_context *zc, int clamp, int32_t numVars, int32_t numPrimal, const double *step, double *point) {
  const BarrierState *bs = zc->barrierState;
  for (int32_t j = 0; j < numVars; ++j) point[j] += step[j];
  const int32_t coneBegin = coneBlockBegin(bs), coneEnd = boundSlackBegin(bs);
  const bool debug = zc->options.debug == ZV_DEBUG_PROBLEM;
  for (int32_t k = numVars; k < numPrimal; ++k) {
    // Entries of the cone block move by plain addition, as they may be zero or negative and a
    // relative step would not fit them.
    if (k >= coneBegin && k < coneEnd) {
      point[k] += step[k];
      continue;
    }
    // The step is a fraction of the slack: a slack of 2 with step -0.9 becomes 0.2. It stays
    // positive as long as the step is above -1.
    point[k] *= 1.0 + step[k];
    if (clamp == 0) continue;
    if (debug && point[k] <= 0.0) logMessage(zc, "ERROR: non-positive slack! xTrial[%d]=%g\n", k, point[k]);
    point[k] = std::max(point[k], bs->slackFloor);
  }
  // Runs even when clamp is 0, and after the loop, because it works on the whole moved cone block.
  if (coneBlocksPresent(bs->cones)) SOConeShiftByMargin(zc, point + coneBegin, bs->slackFloor);
}

void checkBoundInteriority(ZV_context *zc, int32_t nPre, int32_t nEnd, const double *x, const double *lo,
                           const double *up, const int32_t *kinds, int32_t *allStrict, int32_t *allStrict2,
                           double margin) {
  BarrierState *bs = zc->barrierState;
  *allStrict = *allStrict2 = 1;
  bs->trialInBounds = 1;
  const bool stay = bs->feasModeAllowed != 0 && bs->feasMode != 0;
  for (int32_t j = 0; j < nPre; ++j) {
    // A fixed variable can have no distance to its bounds, so testing it would make every such
    // model fail.
    if (kinds[j] == BOUND_EQUAL) continue;
    // A distance equal to the margin counts as a failure. The passing case is the one tested, so a
    // NaN coordinate fails too.
    if (x[j] - lo[j] > margin && up[j] - x[j] > margin) continue;
    *allStrict = *allStrict2 = 0;
    // A variable whose bounds need not be honoured clears the strictness flags but leaves the
    // trial point usable.
    if (bs->varHonorBounds[j] == 1 || stay) bs->trialInBounds = 0;
  }
  // The entries after the presolved variables have only the bound zero. The margin does not apply
  // to them, and a violation rules the point out without any honour flag.
  for (int32_t j = nPre; j < nEnd; ++j) {
    if (x[j] > 0.0) continue;
    *allStrict = *allStrict2 = 0;
    bs->trialInBounds = 0;
  }
}

void checkStrictFeasibility(ZV_context *zc, const double *x, const double *xLo, const double *xUp, const double *c,
                            const double *cLo, const double *cUp, int32_t feasMode, int32_t *feasible,
                            int32_t *varsInterior, double marginVars, double marginCons) {
  BarrierState *bs = zc->barrierState;
  *feasible = *varsInterior = 1;
  bs->honoredConsFeasible = 1;
  const bool stay = bs->feasModeAllowed != 0 && feasMode != 0;
  // In feasible mode the variables are not tested here: varsInterior stays 1 and trialInBounds
  // keeps its earlier value.
  if (!stay) {
    int32_t strict2 = 1;
    checkBoundInteriority(zc, zc->pre_n, bs->penaltyVarsEnd, x, xLo, xUp, zc->pre_xBoundKind, feasible, &strict2,
                          marginVars);
    *varsInterior = *feasible;
  }
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int32_t kind = zc->conType[i];
    const bool honoured = stay || (zc->pre_cHonorBnds != nullptr && zc->pre_cHonorBnds[i] == 1);
    // Equality rows match neither kind test, so they never count as violated. A row exactly at the
    // margin does.
    const bool lowViolated = (kind == BOUND_LOWER || kind == BOUND_RANGE) && c[i] - cLo[i] <= marginCons;
    const bool upViolated = (kind == BOUND_UPPER || kind == BOUND_RANGE) && cUp[i] - c[i] <= marginCons;
    if (!lowViolated && !upViolated) continue;
    *feasible = 0;
    if (honoured) bs->honoredConsFeasible = 0;
    // Without honoured rows the first violation settles the answer. Otherwise the scan goes on,
    // since a later honoured row can still clear the second flag.
    if (bs->conHonorBnds == 0 || bs->honoredConsFeasible == 0) break;
  }
}

void coneMapApply(ZV_context *zc, const double *x, double *out) {
  const ConeData &cd = zc->barrierState->cones;
  std::fill(out, out + cd.coneDim, 0.0);
  // Several entries for the same row add up, hence the zero fill first.
  for (int64_t k = 0; k < cd.coneNnz; ++k) out[cd.mapRow[k]] += cd.mapCoef[k] * x[cd.mapVar[k]];
}
