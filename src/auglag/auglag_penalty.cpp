// Penalty rules of the outer iteration: the first penalty, the tolerances
// it implies, and the success or failure update between iterations.
#include "auglag/auglag_penalty.h"

#include <algorithm>
#include <cmath>

#include "output/message.h"
#include "solve/feasibility.h"

namespace {

// Picks a starting penalty from the option or from the objective and infeasibility of the start,
// derives two tolerances from it, and later rewrites penalty and tolerances together between outer
// iterations. The functions share sigma, pTol and dTol, so sigma has to be stored before the
// tolerances are derived. The update reads the errors, the feasible flag and nIters from the
// context, so it belongs after the point is measured and before the iteration is counted.
constexpr double kFirstPenaltyCeiling = 1e4;
constexpr double kFirstPenaltyFactor = 10.0;
constexpr double kFeasibleLimit = 1e-6;
constexpr double kOptTolCeiling = 1e-6;
constexpr double kFirstOmegaCeiling = 0.001;
constexpr double kPTolCeiling = 0.9;
constexpr double kDTolCeiling = 0.1;
constexpr double kElasticRaise = 10.0;
constexpr double kRaise = 5.0;

double infeasibility(ZV_context *zc, const AugLagrState *al) {
  double v = feasErrorPresolved(zc, al->point, zc->pre_c, nullptr, nullptr, nullptr);
  if (augLagrElastic(al)) v = std::max(v, augLagrLargestSlack(zc, al));
  return v;
}

}  // namespace

double augLagrLargestSlack(const ZV_context *zc, const AugLagrState *al) {
  double largest = 0.0;
  for (int32_t k = zc->pre_n; k < al->pointLen; ++k) largest = std::max(largest, std::fabs(al->point[k]));
  return largest;
}

double augLagrInitialPenalty(ZV_context *zc, const AugLagrState *al) {
  const double cap = zc->options.al_maxpenalty;
  const double given = zc->options.al_initpenalty;
  if (given > 0.0) {
    if (given <= cap) return given;
    logMessage(zc, "\nWARNING: Option al_initpenalty=%e is larger than al_maxpenalty=%e.\n", given, cap);
    logMessage(zc, "         Resetting al_initpenalty=%e.\n", cap);
    return cap;
  }
  const double v = infeasibility(zc, al);
  // With pre_f = 500 and v = 2 the ratio is 500 / 4 = 125 and the penalty 1250, unless the cap is
  // lower. An infeasibility below 1 divides by 1, so a start with v = 0 is no special case.
  const double ratio = std::fabs(zc->pre_f) / std::max(1.0, v * v);
  return std::min(cap, std::min(kFirstPenaltyCeiling, kFirstPenaltyFactor * std::max(1.0, ratio)));
}

void augLagrTolerancesFromPenalty(AugLagrState *al) {
  // For sigma = 1000 pTol is about 0.50 and dTol 0.001; the ceilings only bind for a small sigma.
  al->pTol = std::min(kPTolCeiling, std::pow(al->sigma, -0.1));
  al->dTol = std::min(kDTolCeiling, 1.0 / al->sigma);
}

void augLagrUpdatePenalty(ZV_context *zc, AugLagrState *al) {
  const double feasTarget = augLagrFeasTarget(zc);
  const double optTarget =
      std::min(zc->optErrorScale * std::min(zc->resolvedOpttol, kOptTolCeiling), zc->resolvedOpttolAbs);
  const double w = feasErrorPresolved(zc, al->point, zc->pre_c, nullptr, nullptr, nullptr);
  const double v = augLagrElastic(al) ? std::max(w, augLagrLargestSlack(zc, al)) : w;
  const double optErr = zc->absOptError;
  const bool feasible = zc->pointIsFeasible != 0;
  double eta = 0.0, omega = 0.0, s = al->sigma;
  if (zc->nIters == 0) {
    // The first iteration leaves sigma alone and only tightens, to 0.9 of the measured errors at
    // most.
    eta = std::min(0.9 * w, al->pTol);
    omega = std::min({eta, kFirstOmegaCeiling, 0.9 * optErr, al->dTol});
  } else if (v < std::min(kFeasibleLimit, al->pTol) || (!augLagrElastic(al) && feasible)) {
    eta = std::min(al->pTol / std::pow(al->sigma, 0.9), 0.9 * v);
    omega = std::min(al->dTol / al->sigma, 0.9 * optErr);
    if (optErr > optTarget && !augLagrElastic(al)) s = std::max(1.0, 0.5 * al->sigma);
    if (feasible && v < kFeasibleLimit && al->lastSubStatus == 0 && eta <= feasTarget && omega <= optTarget) {
      ++al->convergedCount;
    }
  } else {
    // Failure with sigma = 100 outside the elastic mode gives s = 500 and eta at most 500^-0.1,
    // about 0.54.
    s = (augLagrElastic(al) ? kElasticRaise : kRaise) * al->sigma;
    eta = std::min(std::pow(s, -0.1), 0.9 * al->pTol);
    omega = std::min(0.9 * al->dTol, 1.0 / s);
  }
  // An exact point (v = 0) makes eta 0, so a tenth of the target is the floor.
  al->pTol = std::max(eta, 0.1 * feasTarget);
  al->dTol = std::max(omega, 0.1 * optTarget);
  al->sigma = std::min({s, al->penaltyCap, zc->options.al_maxpenalty});
  augLagrSyncReport(zc, al);
}
