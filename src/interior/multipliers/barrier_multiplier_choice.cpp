// Candidates P (the iteration estimate), Q (least squares against the
// gradient with zero slack entries, repaired) and R (the previous
// multipliers, or their LP estimate on request): P is kept first, Q replaces it on a tie or better, R only
// when strictly better. Without rows the error is the largest gradient entry.
#include "interior/multipliers/barrier_multiplier_choice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "auglag/auglag_lp_estimate.h"
#include "interior/state/barrier_ineq_pairs.h"
#include "interior/multipliers/barrier_ls_multipliers.h"
#include "interior/multipliers/barrier_multiplier_map.h"
#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/multipliers/host_unit_errors.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "interior/cones/cone_steplength.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/optimality.h"
#include "zorvan_params.h"

namespace {

using Vec = std::vector<double>;

constexpr int kLpEstimateIterations = 1000;

double maxAbs(const double *v, int32_t begin, int32_t end) {
  double big = 0.0;
  for (int32_t i = begin; i < end; ++i) big = std::max(big, std::fabs(v[i]));
  return big;
}

// A candidate in the presolved problem: mapped multipliers, Lagrangian gradient and errors.
struct Measured {
  Vec lambda;
  Vec lagGrad;
  double stat = 0.0;
  double comp = 0.0;
  // The same error for the unscaled objective.
  double appErr = 0.0;
  double err() const { return std::max(stat, comp); }
};

// Stationarity of the auxiliary variables of the reformulated norm
// constraints under the barrier multipliers y (the presolved problem does
// not see them).
double reformAuxStationarity(ZV_context *zc, const double *y) {
  const BarrierState *bs = zc->barrierState;
  if (bs->cones.numReformulated == 0) return 0.0;
  Vec r(static_cast<size_t>(bs->numPrimal));
  barrierResidual(zc, y, r.data());
  return maxAbs(r.data(), bs->numVars - bs->cones.reformRows, bs->numVars);
}

// Stationarity and complementarity errors of a candidate; lambda is
// corrected in place and lagGrad filled.
void measureErrors(ZV_context *zc, const double *objGrad, const double *y, double *lambda, double *lagGrad,
                   double *stat, double *comp, double reformScale) {
  lagrangianGradient(zc, 0, zc->pre_n, zc->pre_m, zc->pre_nnzJ, lambda, zc->pre_jac, zc->pre_jacIndexVars,
                     zc->pre_jacIndexCons, objGrad, zc->conType, zc->pre_cLoBnds, zc->pre_cUpBnds,
                     zc->pre_xBoundKind, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->barrierState->x, zc->pre_c, lagGrad,
                     stat, comp);
  *stat = std::max(*stat, reformScale * reformAuxStationarity(zc, y));
  const BarrierState *bs = zc->barrierState;
  if (coneBlocksPresent(bs->cones)) {
    updateSOConeCompErr(zc, lambda + zc->pre_m + zc->pre_n - bs->numEqRows - bs->numIneqRows, comp);
  }
}

// 1 / s0 of the scaled problem (1 when the objective is not scaled).
double objectiveUnscale(ZV_context *zc) { return std::fabs(unscaleObjective(zc, 1.0)); }

// `mapped` holds the presolved multipliers followed by the cone and
// reformulation multipliers, which the Lagrangian gradient reads there; y
// is the candidate in barrier rows.
Measured measureMapped(ZV_context *zc, const double *objGrad, Vec mapped, const double *y) {
  Measured out;
  const double unscale = objectiveUnscale(zc);
  const BarrierState *bs = zc->barrierState;
  const bool conic = coneBlocksPresent(bs->cones) || bs->cones.numReformulated > 0;
  const bool hostUnits = !conic && hostUnitsDiffer(zc);
  Vec appLambda = unscale != 1.0 || hostUnits ? mapped : Vec();
  out.lambda = std::move(mapped);
  out.lagGrad.assign(static_cast<size_t>(std::max(zc->pre_n, 1)), 0.0);
  measureErrors(zc, objGrad, y, out.lambda.data(), out.lagGrad.data(), &out.stat, &out.comp, 1.0);
  double stat = 0.0, comp = 0.0;
  if (hostUnits) {
    // The stopping test needs the errors of the problem as posed: the
    // objective, row and variable factors all undone.
    hostUnitErrors(zc, objGrad, appLambda.data(), &stat, &comp);
    out.appErr = std::max(stat, comp);
    return out;
  }
  if (unscale == 1.0) {
    out.appErr = out.err();
    return out;
  }
  // With cones only the objective's factor is undone (the cone rows keep
  // the units the run sees).
  for (double &v : appLambda) v *= unscale;
  Vec appGrad(objGrad, objGrad + zc->pre_n), appLagGrad(out.lagGrad.size(), 0.0);
  for (double &v : appGrad) v *= unscale;
  measureErrors(zc, appGrad.data(), y, appLambda.data(), appLagGrad.data(), &stat, &comp, unscale);
  out.appErr = std::max(stat, comp);
  return out;
}

// The presolved multipliers of a candidate followed by its cone rows.
Vec withConeRows(const ZV_context *zc, Vec mapped, const double *y) {
  const BarrierState *bs = zc->barrierState;
  const int32_t first = bs->numEqRows + bs->numIneqRows;
  mapped.insert(mapped.end(), y + first, y + first + bs->cones.coneDim + bs->cones.reformRows);
  return mapped;
}

Vec mapToPresolved(ZV_context *zc, const double *y) {
  Vec mapped(static_cast<size_t>(zc->pre_m) + zc->pre_n);
  barrierToAppMultipliers(zc, y, mapped.data());
  const BarrierState *bs = zc->barrierState;
  if (bs->penaltyActive != 0) {
    for (double &v : mapped) v /= bs->penaltyScale;
  }
  return withConeRows(zc, std::move(mapped), y);
}

bool currentMultipliersOnly(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  const bool noIneq = bs->numIneqRows + bs->numBoundRows == 0;
  return ((noIneq || bs->directStepOk != 0) && bs->pointRestored == 0) ||
         (bs->augFactored == 0 && bs->cgSingleStep == 0) || (bs->linsysShared != 0 && bs->kktHoldsAug == 0);
}

void keep(const Measured &m, double *preLambda, double *preLagGrad, const ZV_context *zc, MultiplierChoice *out) {
  std::copy(m.lambda.begin(), m.lambda.begin() + zc->pre_m + zc->pre_n, preLambda);
  std::copy(m.lagGrad.begin(), m.lagGrad.begin() + zc->pre_n, preLagGrad);
  out->optErr = m.err();
  out->appOptErr = m.appErr;
  out->statErr = m.stat;
  out->compErr = m.comp;
}

}  // namespace

MultiplierChoice chooseBarrierMultipliers(ZV_context *zc, const double *objGrad, double *preLambda,
                                          double *preLagGrad) {
  BarrierState *bs = zc->barrierState;
  MultiplierChoice out;
  const int32_t m = bs->numDual, np = bs->numPrimal;
  if (m == 0) {
    out.optErr = out.statErr = out.statErrBarrier = out.kktErrBarrier = maxAbs(bs->objGrad, 0, zc->pre_n);
    out.appOptErr = hostGradientNorm(zc, bs->objGrad);
    std::copy(bs->objGrad, bs->objGrad + zc->pre_n, preLagGrad);
    return out;
  }
  Vec p(bs->lambda, bs->lambda + m), q = p, r(static_cast<size_t>(np));
  if (!currentMultipliersOnly(zc)) {
    p.assign(bs->lambdaLSPlus, bs->lambdaLSPlus + m);
    Vec gZero(bs->objGrad, bs->objGrad + np);
    std::fill(gZero.begin() + bs->numVars, gZero.end(), 0.0);
    barrierLeastSquaresMultipliers(zc, gZero.data(), q.data());
    repairFreshMultipliers(zc, bs->mu, 0.0, q.data());
  }
  if (bs->switchMode != 0) {
    Vec gZero(bs->objGrad, bs->objGrad + np);
    std::fill(gZero.begin() + bs->numVars, gZero.end(), 0.0);
    std::copy(gZero.begin(), gZero.end(), r.begin());
    for (int64_t k = 0; k < bs->jacNnz; ++k) r[bs->jacCol[k]] -= bs->jacValues[k] * q[bs->jacRow[k]];
    out.switchStatErr = maxAbs(r.data(), 0, bs->numVars);
    forEachIneqPair(bs, [&](int32_t, int32_t slack) { out.switchSlackErr = std::max(out.switchSlackErr, std::fabs(r[slack])); });
    out.switchErr = std::max(out.switchStatErr, out.switchSlackErr);
  }

  barrierResidual(zc, p.data(), r.data());
  out.statErrBarrier = maxAbs(r.data(), 0, bs->numVars);
  out.compErrBarrier = barrierComplementarityError(zc, bs->x, p.data(), r.data(), bs->mu);
  const bool lpOrQp = zc->pre_isLinear != 0 || (zc->pre_isQuadratic != 0 && zc->pre_isLinearlyConstrained != 0);
  if (bs->numBoundRows > 0 && bs->cones.numCones == 0 && !(bs->directStepOk != 0 && lpOrQp)) {
    correctBoundRows(zc, p.data(), r.data(), BOUND_CORRECTION_CHECK);
    out.statErrBarrier = maxAbs(r.data(), 0, bs->numVars);
    out.compErrBarrier = barrierComplementarityError(zc, bs->x, p.data(), r.data(), bs->mu);
  }
  out.kktErrBarrier = std::max(out.statErrBarrier, out.compErrBarrier);

  if (bs->switchMode != 0) {
    const Measured fresh = measureMapped(zc, objGrad, mapToPresolved(zc, q.data()), q.data());
    keep(fresh, preLambda, preLagGrad, zc, &out);
    out.optErr = out.appOptErr = fresh.stat;
    out.statErr = out.switchStatErr;
    out.compErr = out.switchSlackErr;
    out.kind = MULT_KIND_FRESH;
    std::copy(q.begin(), q.end(), bs->lambdaKept);
    return out;
  }
  const Measured iteration = measureMapped(zc, objGrad, mapToPresolved(zc, p.data()), p.data());
  keep(iteration, preLambda, preLagGrad, zc, &out);
  double best = iteration.err();
  if (bs->numIneqRows + bs->numBoundRows > 0 && bs->directStepOk == 0) {
    const Measured fresh = measureMapped(zc, objGrad, mapToPresolved(zc, q.data()), q.data());
    if (fresh.err() <= best) {
      keep(fresh, preLambda, preLagGrad, zc, &out);
      best = fresh.err();
      out.kind = MULT_KIND_FRESH;
    }
  }
  // The previous candidate: the signed start multipliers, the LP estimate
  // at the current point when asked for (over the kept ones, which stay
  // when no estimate is made), else the kept multipliers.
  Vec previous;
  const double *previousRows = zc->nIters == 0 ? bs->lambda : bs->lambdaKept;
  if (zc->nIters == 0) {
    previous = withConeRows(zc, Vec(zc->pre_l, zc->pre_l + zc->pre_m + zc->pre_n), bs->lambda);
    projectMultiplierSigns(zc, zc->pre_m, zc->conType, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_c, zc->pre_n,
                           zc->pre_xBoundKind, zc->pre_xLoBnds, zc->pre_xUpBnds, bs->x, previous.data());
  } else {
    previous = mapToPresolved(zc, bs->lambdaKept);
    if (bs->lpEstimateRequest != 0) {
      bs->lpEstimateRequest = 0;
      lpMultiplierEstimate(zc, bs->x, previous.data(), ZV_LP_ALG_PRIMALSIMPLEX, kLpEstimateIterations);
    }
  }
  const Measured prior = measureMapped(zc, objGrad, std::move(previous), previousRows);
  if (prior.err() < best) {
    keep(prior, preLambda, preLagGrad, zc, &out);
    out.kind = MULT_KIND_PREVIOUS;
  }
  if (out.kind == MULT_KIND_ITERATION) std::copy(p.begin(), p.end(), bs->lambdaKept);
  if (out.kind == MULT_KIND_FRESH) std::copy(q.begin(), q.end(), bs->lambdaKept);
  return out;
}
