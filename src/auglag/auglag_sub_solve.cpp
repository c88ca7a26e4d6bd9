// One subproblem step of modes 1 and 4: solve the clone from the current
// point with limits for this try, retry with a ten times larger penalty while
// the result drifts infeasible (or unbounded), then reject a result that
// lowered neither the augmented Lagrangian nor the infeasibility, or accept
// its point (and, in mode 4, its multipliers).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "auglag/auglag_function.h"
#include "auglag/auglag_point_updates.h"
#include "auglag/auglag_subproblem.h"
#include "eval/app_evaluations.h"
#include "linalg/timers.h"
#include "options/param_copy.h"
#include "output/message.h"
#include "solve/feasibility.h"

namespace {

// Runs one outer step by solving the clone, whose callbacks evaluate on the parent and so change
// its counters and return code while ZV_solve runs. The reference values phi0 and feas0 are
// therefore taken before the solve, and point and mult keep the state to fall back on. Each try
// sets limits, solves and reads the result, then either leaves the loop or raises sigma and starts
// again from point. The last result is then judged against the reference values and is either
// undone or accepted.
constexpr int kNoClone = -600;
constexpr int kUnbounded = -300;
constexpr int kLimitCodes = -400;
constexpr double kSigmaLimit = 1e16;
constexpr double kOptTolCeiling = 1e-6;
constexpr double kDriftFloor = 0.01;
constexpr double kHugeObjective = -1e10;
constexpr double kRetryFactor = 10.0;
constexpr double kRejectRaise = 5.0;
constexpr double kDecreaseTol = 1e-8;
constexpr double kFeasFloor = 1e-6;
constexpr double kFeasibleFlagLimit = 1e-8;
constexpr int kSubMaxit = 1000;
constexpr int kFirstIterTries = 10;
constexpr int kLaterTries = 5;
constexpr int kDebugProblem = 1;
constexpr int kTimedSlots[] = {8, 9, 10, 19, 45, 50};

// The augmented Lagrangian at the point; a failed evaluation counts as +inf.
double phiAtPoint(ZV_context *zc, AugLagrState *al) {
  double phi = 0.0;
  if (augLagrEvalFC(zc, al->point, &phi, nullptr) != 0) {
    logMessage(zc, "Error evaluating augmented Lagrangian function\n");
    // With phi0 infinite the decrease test below compares against inf - inf, which is NaN, so it
    // is false and the result is not rejected.
    return std::numeric_limits<double>::infinity();
  }
  return phi;
}

// Copies the first pre_n entries of point and the first pre_m of mult; entries beyond these have
// no place in pre_x or are left alone in pre_l.
void restoreFromPoint(ZV_context *zc, AugLagrState *al) {
  std::copy(al->point, al->point + zc->pre_n, zc->pre_x);
  std::copy(al->mult, al->mult + zc->pre_m, zc->pre_l);
}

double penaltyCeiling(const AugLagrState *al) { return std::min(al->penaltyCap, kSigmaLimit); }

// Called before every try, since the parent's counters and clock have moved on during the previous
// one. With resolvedMaxit 3000 and nIters 2500 the clone gets 500 iterations; it gets at least 1
// and at most 1000.
void setTryLimits(ZV_context *zc, ZV_context *sub) {
  const SolverOptions &o = zc->options;
  const double spent = zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0;
  ZV_set_double_param(sub, ZV_PARAM_MAXTIME, std::max(0.0, std::min(o.maxtime, o.maxtime_real) - spent));
  ZV_set_int_param(sub, ZV_PARAM_MAXIT, std::max(1, std::min(kSubMaxit, zc->resolvedMaxit - zc->nIters)));
  const int fevals = o.maxfevals - zc->nFCEvals;
  ZV_set_int_param(sub, ZV_PARAM_MAXFEVALS, o.maxfevals > 0 && fevals > 0 ? fevals : 0);
}

void addCloneTimes(ZV_context *zc, ZV_context *sub) {
  if (zc->options.debug != kDebugProblem || zc->timers == nullptr || sub->timers == nullptr) return;
  for (int slot : kTimedSlots) zc->timers->wallTotal[slot] += sub->timers->wallTotal[slot];
}

// The clone's results after a solve; feas is measured at the parent's point.
struct SubResult {
  int rc;
  double feas;
};

SubResult readResult(ZV_context *zc, AugLagrState *al, ZV_context *sub, int rc) {
  double relFeas = 0.0, relOpt = 0.0;
  int iters = 0, cg = 0;
  ZV_get_obj_value(sub, &al->subObj);
  ZV_get_rel_feas_error(sub, &relFeas);
  ZV_get_rel_opt_error(sub, &relOpt);
  ZV_get_number_iters(sub, &iters);
  ZV_get_number_cg_iters(sub, &cg);
  al->subKkt = std::max(relFeas, relOpt);
  al->subIterLast = iters;
  al->subIterTotal += iters;
  zc->nCGIters += cg;
  return {rc, feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr)};
}

bool wantsRetry(const AugLagrState *al, const SubResult &r, double feasLimit, double resLimit) {
  // An objective below -1e10 tightens the infeasibility limit to 0.01, whatever the limit from the
  // start point allows. In elastic mode the squared residual has a limit of its own.
  return r.rc == kUnbounded || r.feas > feasLimit || (al->subObj < kHugeObjective && r.feas > kDriftFloor) ||
         (augLagrElastic(al) && al->halfResidualSq > resLimit);
}

void accept(ZV_context *zc, AugLagrState *al, ZV_context *sub) {
  std::vector<double> x(static_cast<size_t>(al->pointLen));
  ZV_get_var_primal_values_all(sub, x.data());
  augLagrAcceptPoint(zc, x.data());
  if (!augLagrElastic(al)) {
    augLagrReadBoundDuals(zc, sub);
    return;
  }
  std::vector<double> mult(static_cast<size_t>(al->multLen));
  std::vector<double> varDuals(static_cast<size_t>(al->pointLen));
  if (zc->pre_m > 0) ZV_get_con_dual_values_all(sub, mult.data());
  ZV_get_var_dual_values_all(sub, varDuals.data());
  // mult holds the pre_m constraint duals first and the variable duals after them. The clone may
  // have more variables than the parent, so just the first pre_n duals are taken.
  std::copy(varDuals.begin(), varDuals.begin() + zc->pre_n, mult.begin() + zc->pre_m);
  augLagrAcceptMultipliers(zc, mult.data());
}

}  // namespace

int augLagrSolveSubproblem(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  if (al->subContext == nullptr && augLagrBuildSubproblem(zc) != 0) return kNoClone;
  ZV_context *sub = al->subContext;
  const SolverOptions &o = zc->options;
  ZV_set_var_primal_init_values_all(sub, al->point);
  // The tolerance follows dTol but goes no lower than the smaller of opttol and 1e-6: with opttol
  // 1e-4, a dTol of 1e-3 gives 1e-3 and a dTol of 1e-9 gives 1e-6.
  ZV_set_double_param(sub, ZV_PARAM_OPTTOL, std::max(al->dTol, std::min(kOptTolCeiling, o.opttol)));
  ZV_set_double_param(sub, ZV_PARAM_OPTTOLABS, std::max(al->dTol, o.opttol_abs));
  if (zc->nIters > 1) {
    ZV_set_int_param(sub, ZV_PARAM_STRAT_WARM_START, 1);
    ZV_set_int_param(sub, ZV_PARAM_BAR_DIRECTINTERVAL, 0);
    ZV_set_int_param(sub, ZV_PARAM_HONORBNDS, augLagrElastic(al) ? ZV_HONORBNDS_AUTO : ZV_HONORBNDS_ALWAYS);
  }
  double phi0 = phiAtPoint(zc, al);
  if (hostEndedSolve(zc)) return zc->returnCode;
  const double feas0 = zc->absFeasError;
  // The result may double the starting infeasibility before it counts as drift: 0.2 allows 0.4,
  // while 0.001 allows the floor of 0.01.
  const double feasLimit = std::max(kDriftFloor, 2.0 * feas0);
  const double resLimit = std::max(kDriftFloor, 2.0 * al->halfResidualSq);
  const int tries = zc->nIters == 1 ? kFirstIterTries : kLaterTries;
  SubResult r{0, feas0};
  const int32_t itersBefore = zc->nIters;
  const int32_t subItersBefore = al->subIterTotal;
  for (int t = 1;; ++t) {
    // Cleared before each try because the derivative callbacks report this field on failure, and
    // an old negative code would be passed on as the new one.
    zc->returnCode = 0;
    setTryLimits(zc, sub);
    const int rc = ZV_solve(sub);
    addCloneTimes(zc, sub);
    r = readResult(zc, al, sub, rc);
    // Codes of -400 and below end the tries at once, without a larger penalty.
    if (rc <= kLimitCodes) break;
    if (!wantsRetry(al, r, feasLimit, resLimit)) break;
    if (al->sigma >= penaltyCeiling(al) || t >= tries) {
      if (rc == kUnbounded) al->lastSubStatus = kUnbounded;
      break;
    }
    // The clone needs no update for this, as its callbacks read sigma from the state.
    al->sigma *= kRetryFactor;
    restoreFromPoint(zc, al);
    // The last raise is kept for the next outer step and not solved for here: with 5 tries there
    // are at most 4 solves and 4 raises.
    if (t >= tries - 1) break;
    for (int32_t j = 0; j < zc->pre_n; ++j) ZV_set_var_primal_init_value(sub, j, al->point[j]);
    ZV_set_int_param(sub, ZV_PARAM_STRAT_WARM_START, 1);
    ZV_set_int_param(sub, ZV_PARAM_BAR_DIRECTINTERVAL, 0);
    // The raised penalty changes the function itself, so the old phi0 can no longer be compared
    // with the next objective.
    phi0 = phiAtPoint(zc, al);
    if (hostEndedSolve(zc)) return zc->returnCode;
  }
  al->lastSubStatus = r.rc;
  // A clone whose method calls no new-point routine (L-BFGS-B) has not
  // counted its iterates: count them here, at least one per step, so that
  // the iteration limit and the first-iteration rules still apply.
  if (zc->nIters == itersBefore) zc->nIters += std::max(1, al->subIterTotal - subItersBefore);
  augLagrSyncReport(zc, al);
  // The margin is relative for large values: at phi0 = 200 the objective must fall by at least
  // 2e-6 to count as a decrease, at 0.5 by 1e-8.
  const bool noDecrease = al->subObj > phi0 - kDecreaseTol * std::max(1.0, std::fabs(phi0));
  // Rejection needs all three signs of failure. A result with code 0, or with an infeasibility
  // under 1e-6, is accepted even without a decrease.
  if (r.rc != 0 && noDecrease && r.feas >= std::max(kFeasFloor, feas0)) {
    restoreFromPoint(zc, al);
    if (zc->pointIsFeasible == 0 && zc->absFeasError > kFeasibleFlagLimit && al->sigma < penaltyCeiling(al)) {
      al->sigma = std::min(kRejectRaise * al->sigma, penaltyCeiling(al));
      augLagrSyncReport(zc, al);
    } else {
      // A zero step passes the small-step test of the termination check, so repeated rejections
      // with no penalty raise can end the outer loop.
      std::fill(al->step, al->step + al->pointLen, 0.0);
      al->stepNorm = 0.0;
    }
    return r.rc;
  }
  accept(zc, al, sub);
  return r.rc;
}
