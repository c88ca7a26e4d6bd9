// Termination test of the outer iteration. Codes: 0 (optimal flag set, or
// go on), -101/-201 small steps, -102/-202 penalty limits or repeated
// convergence, -103 small objective changes, -202 infeasible stall, -300
// unbounded, -400/-410 iterations, -402/-412 evaluations, -401/-411 time.
// Before stopping on -101, -102 or -103 it asks for LP multipliers and
// measures once more with the better of the two multiplier sets.
#include "auglag/auglag_termination.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "auglag/auglag_function.h"
#include "auglag/auglag_lp_estimate.h"
#include "auglag/auglag_pdlp_frame.h"
#include "context/compcons_measures.h"
#include "linalg/timers.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/optimality.h"
#include "zorvan.h"

namespace {

constexpr double kSigmaLimit = 1e16;
constexpr int kSubIterLimitCode = -400;
constexpr int kUnbounded = -300;
constexpr int kEstimateMaxitBarrier = 1000;
constexpr int kEstimateMaxitPdlp = 50;
constexpr int kEstimateMaxitSimplex = 1000;
constexpr int kLpBarrier = 3;
constexpr int kLpPdlp = 4;
constexpr int kLpDualSimplex = 2;

int pick(bool feasible, int feasibleCode, int infeasibleCode) { return feasible ? feasibleCode : infeasibleCode; }

// The optimality error at the point with pre_l; sets the two parts.
double optimalityError(ZV_context *zc, AugLagrState *al) { return augLagrOptimalityError(zc, al, al->point); }

// Modes 1 and 5 make no multiplier step of its own: the shifted multipliers
// lambda + sigma r of the point are offered as an estimate and kept (in
// mult and pre_l) only when they give a smaller optimality error. Without
// it the constraint multipliers stay at their start values, the optimality
// error never falls and the outer loop can only end at a limit.
double tryShiftedMultipliers(ZV_context *zc, AugLagrState *al, double optErr) {
  if (zc->pre_m == 0) return optErr;
  const std::vector<double> kept(zc->pre_l, zc->pre_l + al->multLen);
  const double parts[2] = {al->stationarityErr, al->complementarityErr};
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int32_t slot = al->rowSlot[i];
    const double r = augLagrResidual(zc, i, zc->pre_c[i], slot >= 0 ? al->point[slot] : 0.0);
    zc->pre_l[i] = al->mult[i] + al->sigma * r;
  }
  const double shifted = optimalityError(zc, al);
  if (shifted < optErr) {
    std::copy(zc->pre_l, zc->pre_l + al->multLen, al->mult);
    return shifted;
  }
  std::copy(kept.begin(), kept.end(), zc->pre_l);
  al->stationarityErr = parts[0];
  al->complementarityErr = parts[1];
  return optErr;
}

// Steps 3 to 8 of a pass: optimality, feasibility, the record of the
// iterate and the stop rules. The counters advance only when `count`.
void measureAndTest(ZV_context *zc, AugLagrState *al, bool secondPass, bool count, double feasTarget,
                    double optTarget) {
  const SolverOptions &o = zc->options;
  double optErr = 0.0;
  if (secondPass) {
    const std::vector<double> firstParts{al->stationarityErr, al->complementarityErr};
    const double first = zc->absOptError;
    optErr = optimalityError(zc, al);
    if (optErr < first) {
      std::copy(zc->pre_l, zc->pre_l + al->multLen, al->mult);
    } else {
      std::copy(al->mult, al->mult + al->multLen, zc->pre_l);
      optErr = first;
      al->stationarityErr = firstParts[0];
      al->complementarityErr = firstParts[1];
    }
  } else {
    optErr = optimalityError(zc, al);
    if (al->mode == AUGLAG_MODE_PROJECTED_GRAD || al->mode == AUGLAG_MODE_BOUND_CLONE) {
      optErr = tryShiftedMultipliers(zc, al, optErr);
    }
  }
  zc->absOptError = optErr;
  const bool maximise = zc->objGoal == 1;
  const double appObj = unscaleObjective(zc, zc->pre_f);
  al->prevFeasible = zc->pointIsFeasible;
  zc->pointIsFeasible = checkFeasibility(zc, zc->app_x, zc->app_c, zc->absFeasError, feasTarget);
  const bool feasible = zc->pointIsFeasible != 0;
  if (feasible) {
    if (count) ++al->consecFeasible;
    al->foundFeasible = 1;
    if (optErr <= optTarget) zc->terminationFlag = 1;
    if (zc->terminationFlag == 0 && o.objrange > std::fabs(o.fstopval) &&
        (maximise ? appObj >= o.fstopval : appObj <= o.fstopval)) {
      zc->terminationFlag = 1;
      zc->fstopvalReached = 1;
    }
  } else {
    al->consecFeasible = 0;
  }
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError, optErr, appObj);
  if (feasible && (zc->bestFeasFound == 0 || (maximise ? appObj > zc->bestFeasObj : appObj < zc->bestFeasObj))) {
    recordBestIterate(zc, 1, zc->app_x, zc->app_l, zc->app_c, zc->absFeasError, optErr, appObj);
  }
  if (zc->terminationFlag != 0) {
    zc->returnCode = 0;
    return;
  }
  int code = 0;
  const int iter = zc->nIters;
  if (iter > 0 && count) {
    bool small = true;
    for (int32_t k = 0; k < al->pointLen && small; ++k) {
      small = std::fabs(al->step[k]) < (std::fabs(al->point[k]) + 1.0) * o.xtol;
    }
    al->smallStepCount = small ? al->smallStepCount + 1 : 0;
    const bool flat = std::fabs(appObj - al->prevAppObj) < (std::fabs(appObj) + 1.0) * o.ftol;
    al->smallChangeCount = flat && feasible && al->prevFeasible != 0 ? al->smallChangeCount + 1 : 0;
  }
  const bool unbounded = maximise ? appObj > o.objrange : appObj < -o.objrange;
  // In mode 2 maxit bounds the first-order iterations (the log's count).
  const bool pdlp = al->mode == AUGLAG_MODE_PDLP;
  const int rayCode = pdlp ? augLagrPdlpRayCode(al) : 0;
  if (rayCode != 0) {
    code = rayCode;
  } else if (!feasible && o.infeastol_iters > 0 && al->infeasStallCount >= o.infeastol_iters) {
    code = -202;
  } else if (feasible && ((zc->nMinorIters > 0 && unbounded) || al->lastSubStatus == kUnbounded)) {
    // The clone stayed unbounded at the largest penalty it tried.
    code = -300;
  } else if (iter >= zc->resolvedMaxit || (pdlp && al->subIterTotal >= zc->resolvedMaxit)) {
    code = pick(feasible, -400, -410);
  } else if (o.maxfevals > 0 && zc->nFCEvals >= o.maxfevals) {
    code = pick(feasible, -402, -412);
  } else if (iter > 0 && al->smallStepCount >= o.xtol_iters) {
    code = pick(feasible, -101, -201);
  } else if (iter > 0 && al->smallChangeCount >= o.ftol_iters) {
    code = -103;
  } else if (al->sigma >= kSigmaLimit ||
             (al->sigma >= al->penaltyCap && feasible && al->lastSubStatus > kSubIterLimitCode) ||
             al->convergedCount >= 2) {
    code = pick(feasible, -102, -202);
  }
  const double limit = std::min(o.maxtime, o.maxtime_real);
  if (zc->timers != nullptr && timerElapsed(zc->timers, 0) >= limit) code = pick(feasible, -401, -411);
  zc->returnCode = code;
}

void askForLpMultipliers(ZV_context *zc, AugLagrState *al) {
  int alg = kLpDualSimplex;
  int maxit = std::max(kEstimateMaxitSimplex, 2 * std::max(zc->pre_n, zc->pre_m));
  if (al->mode == AUGLAG_MODE_ELASTIC_CLONE) {
    alg = kLpBarrier;
    maxit = kEstimateMaxitBarrier;
  } else if (al->mode == AUGLAG_MODE_PDLP) {
    alg = kLpPdlp;
    maxit = kEstimateMaxitPdlp;
  }
  lpMultiplierEstimate(zc, al->point, zc->pre_l, alg, maxit);
}

}  // namespace

double augLagrOptimalityError(ZV_context *zc, AugLagrState *al, const double *x) {
  std::vector<double> work(static_cast<size_t>(std::max(zc->pre_n, 1)));
  double stat = 0.0, comp = 0.0;
  double err = lagrangianGradient(zc, 0, zc->pre_n, zc->pre_m, zc->pre_nnzJ, zc->pre_l, zc->pre_jac,
                                  zc->pre_jacIndexVars, zc->pre_jacIndexCons, zc->pre_objGrad, zc->conType,
                                  zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_xBoundKind, zc->pre_xLoBnds,
                                  zc->pre_xUpBnds, x, zc->pre_c, work.data(), &stat, &comp);
  al->stationarityErr = stat;
  al->complementarityErr = comp;
  if (zc->pre_ncc > 0) {
    double norm = 0.0, multErr = 0.0;
    estimateCompConsMultipliers(zc, x, zc->pre_l, work.data(), &norm, &multErr);
    al->complementarityErr = std::max(al->complementarityErr, multErr);
    err = std::max(al->stationarityErr, al->complementarityErr);
  }
  return err;
}

int augLagrCheckTermination(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  const SolverOptions &o = zc->options;
  double g = 0.0;
  for (int32_t j = 0; j < zc->pre_n; ++j) g = std::max(g, std::fabs(zc->pre_objGrad[j]));
  if (zc->nIters == 0) al->gradNormStart = g;
  zc->optErrorScale = zc->pre_isUnconstrained != 0 ? std::max(1.0, std::min(std::fabs(zc->pre_f), al->gradNormStart))
                                                   : std::max(1.0, g);
  const double feasTarget = augLagrFeasTarget(zc);
  const double optTarget = std::min(zc->optErrorScale * zc->resolvedOpttol, zc->resolvedOpttolAbs);
  zc->absFeasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  al->preInfeas = zc->presolveData != nullptr ? feasErrorPresolved(zc, al->point, zc->pre_c, nullptr, nullptr, nullptr)
                                              : zc->absFeasError;
  al->prevFeasErr = zc->absFeasError;
  measureAndTest(zc, al, false, true, feasTarget, optTarget);
  const int rc = zc->returnCode;
  // Inside the estimate's own clone another estimate would nest without end.
  const bool mayEstimate = zc->cloneKind != CLONE_MULTIPLIER_LP;
  if (mayEstimate && zc->terminationFlag == 0 && (rc == -101 || rc == -102 || rc == -103)) {
    askForLpMultipliers(zc, al);
    measureAndTest(zc, al, true, false, feasTarget, optTarget);
  }
  (void)o;
  al->prevAppObj = unscaleObjective(zc, zc->pre_f);
  return zc->returnCode;
}
