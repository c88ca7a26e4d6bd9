// Merit at a trial point: slack resetting (a second pass for nonlinear
// models whose first pass fails), merit values, actual reductions and the
// two penalty safeguards that look at the trial point.
#include <algorithm>
#include <cmath>
#include <memory>

#include "context/alloc.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/merit.h"
#include "linalg/blas.h"
#include "solve/feasibility.h"

namespace {

constexpr double kTrialPenaltyRaise = 1.1;
constexpr double kPenaltyCap = 1e16;
constexpr double kPenaltyGrowth = 1e5;
constexpr double kProgressShare = 1e-5;
constexpr double kSmallFeasErr = 1e-3;
constexpr double kFeasBlowUp = 1e5;
constexpr double kRestartBlowUp = 1000.0;
constexpr double kSwitchResidFloor = 1e-4;
constexpr double kSwitchResidGrowth = 10.0;

struct DoublesDeleter {
  // freeDoubles takes the address of a pointer, so it gets that of the local parameter.
  void operator()(double *p) const { freeDoubles(&p); }
};
using DoubleBlock = std::unique_ptr<double, DoublesDeleter>;

DoubleBlock copyOf(ZV_context *zc, const double *src, int32_t n) {
  double *p = nullptr;
  // At least one element is requested, so a length of 0 still makes a valid allocation.
  allocDoubles(zc, &p, static_cast<uint64_t>(std::max(n, 1)));
  std::copy(src, src + n, p);
  return DoubleBlock(p);
}


// Safeguard A: raises nu when the step failed although it cut the
// infeasibility clearly.
void raiseNuForProgress(const BarrierState *bs, const BarrierMeasures &m, double feasT, double thr, double *nu,
                        double *ared) {
  // Nothing is raised when the step already passes at nu or at the lower penalty, or when there is
  // hardly any infeasibility to reduce.
  if (std::max(*ared, m.aredLow) >= thr || bs->conResidNorm <= kMeritTiny || bs->feasErr <= kMeritTiny) return;
  double s = bs->feasErr / m.feasScale;
  if (m.optScale > 0) s = std::max(s, bs->optErr / m.optScale);
  s = std::min(1.0, s);
  // The cut must be clear relative to the current error: conResidNorm = 9 and s = 0.5 ask for at
  // least 5e-5. With s positive this also makes aredInf positive before it divides below.
  if (m.aredInf < (bs->conResidNorm + 1) * s * kProgressShare) return;
  if (bs->feasErr - feasT < s * kProgressShare * (bs->feasErr + 1)) return;
  // Ten percent above the break-even penalty. With thr = 0.1, aredObj = -1.9 and aredInf = 0.5 the
  // break-even is 4 and t is 4.4, which gives a reduction of 0.3.
  const double t = kTrialPenaltyRaise * (thr - m.aredObj) / m.aredInf;
  // A t beyond the caps is dropped, not cut to them, because a smaller penalty might not make the
  // step pass.
  if (*nu < t && t <= std::min(kPenaltyCap, kPenaltyGrowth * *nu)) {
    *nu = t;
    *ared = m.aredObj + t * m.aredInf;
  }
}

bool infeasibilityBlowsUp(const ZV_context *zc, double feasT, bool restarted) {
  const BarrierState *bs = zc->barrierState;
  const BarrierMeasures &m = bs->measures;
  const bool afterRestart = restarted && feasT >= std::max(kSmallFeasErr, kRestartBlowUp * bs->feasErr);
  if (bs->switchMode)
    return m.conResidNormTrial >= std::max(kSwitchResidFloor, kSwitchResidGrowth * bs->conResidNorm) || afterRestart;
  // Both tests need a point that was nearly feasible, at the start or now. A current feasErr of
  // 1e-7 gives a limit of 1e-2, while 1e-9 falls back to the floor of 1e-3.
  return (bs->feasErr0 < kSmallFeasErr && feasT >= std::max(1.0, kFeasBlowUp * bs->feasErr0)) ||
         (bs->feasErr < kSmallFeasErr && feasT >= std::max(kSmallFeasErr, kFeasBlowUp * bs->feasErr)) || afterRestart;
}

}  // namespace

void meritTrialValues(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  const bool flex = zc->resolvedBarPenaltyrule == ZV_BAR_PENRULE_FLEX;
  m.conResidNormTrial = bs->numDual > 0 ? blasDnrm2(zc, bs->numDual, bs->conResidTrial, 1) : 0.0;
  m.infeasL1Trial = sumInfeasibilities(zc, zc->pre_m, zc->pre_n, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds,
                                       bs->xTrial, zc->pre_xLoBnds, zc->pre_xUpBnds, nullptr, nullptr);
  // While a watchdog is active the reductions are measured from the saved point, not from the
  // current iterate, so the steps taken since then are judged together.
  const bool watch = bs->watchdogState != 0;
  const double fBar0 = watch ? m.fBarWatch : bs->fBar;
  const double c0 = watch ? m.conResidNormWatch : bs->conResidNorm;
  double nu = bs->meritPenalty;
  m.meritCur = fBar0 + nu * c0;
  m.meritTrial = bs->fBarTrial + nu * m.conResidNormTrial;
  if (meritVariablesOnly(zc)) {
    m.aredObj = m.objValue - bs->objEvalValue;
    m.aredInf = bs->l1Infeasibility - m.infeasL1Trial;
  } else {
    m.aredObj = fBar0 - bs->fBarTrial;
    m.aredInf = c0 - m.conResidNormTrial;
  }
  const bool constrained = bs->numDual > 0;
  double ared = m.aredObj;
  // Without constraints the penalty has no effect, and all reductions stay equal to that of the
  // objective.
  m.aredLow = m.aredHigh = m.aredObj;
  if (constrained) {
    ared = m.aredObj + nu * m.aredInf;
    m.aredLow = m.aredObj + bs->flexPenaltyLow * m.aredInf;
    m.aredHigh = m.aredObj + bs->flexPenaltyHigh * m.aredInf;
    const double nuF = bs->penaltyFloor;
    // As nu is below the floor, this holds only when infeasibility fell. With nu = 1, floor 10,
    // aredObj = -2 and aredInf = 0.5 the reduction turns from -1.5 to 3.
    if (!flex && ared < 0 && nu < nuF && m.aredObj + nuF * m.aredInf > 0) {
      nu = nuF;
      ared = m.aredObj + nuF * m.aredInf;
    }
  }
  const double feasT = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  const double thr = kAcceptRatio * m.predRed;
  const bool guarded = bs->numPenaltyVars == 0 && constrained;
  if (guarded && (flex || bs->switchMode)) raiseNuForProgress(bs, m, feasT, thr, &nu, &ared);
  const bool restarted = bs->switchCount >= 1 && bs->itersKind2 == 0 && bs->restartKind == 2;
  // The opposite case to the raise above: the step would pass although infeasibility explodes. It
  // comes second because it must see the nu and ared that the raise may have changed.
  if (guarded && (flex || bs->switchMode || restarted) && std::max(ared, m.aredLow) >= thr &&
      infeasibilityBlowsUp(zc, feasT, restarted)) {
    // With aredInf negative, a penalty above break-even rejects the step: thr = 0.1, aredObj = 2.1
    // and aredInf = -0.5 give t = 4.4 and a reduction of -0.1.
    double t = kTrialPenaltyRaise * (thr - m.aredObj) / m.aredInf;
    if (bs->flexPenaltyLow < t) {
      // The caps can leave t below break-even, so the step may still pass after the raise. A lower
      // penalty of 1e-6 can reach only 0.1 in one call.
      t = std::min({t, kPenaltyGrowth * bs->flexPenaltyLow, kPenaltyCap});
      bs->flexPenaltyLow = t;
      bs->penaltyFloor = std::max(bs->penaltyFloor, t);
      bs->flexPenaltyHigh = std::max(nu, t);
      // The floor is now at least t, so nu ends no lower than the new lower penalty. The three
      // reductions are then recomputed to match the changed penalties.
      nu = std::max(nu, bs->penaltyFloor);
      m.aredLow = m.aredObj + t * m.aredInf;
      m.aredHigh = m.aredObj + bs->flexPenaltyHigh * m.aredInf;
      ared = m.aredObj + nu * m.aredInf;
    }
  }
  // The raised penalty outlives this call, which is why evaluateTrialMerit restores the penalties
  // before a second pass.
  bs->meritPenalty = nu;
  m.aredMerit = ared;
  if (flex) {
    m.aredNu = m.aredMerit;
    // Taking the larger reduction lets a step pass if either penalty accepts it; aredNu keeps the
    // value at nu for the separate ratio.
    m.aredMerit = std::max(m.aredMerit, m.aredLow);
  }
}

void evaluateTrialMerit(ZV_context *zc, const double *conResidTrialSaved) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  if (bs->numSlacks == 0) {
    meritTrialValues(zc);
    return;
  }
  const bool nonlinear = !(zc->pre_isLinear || zc->pre_isQuadratic);
  bs->conResidSqSum = 0.0;
  if (!bs->directStepOk) std::fill(bs->slackStepFrac, bs->slackStepFrac + bs->numSlacks, 1.0);
  const int32_t tailLen = bs->numPrimal - bs->numVars;
  DoubleBlock slacksKept, resetKept;
  // Only nonlinear models can reach the second pass, so only they pay for the copies. Both blocks
  // are released on either return.
  if (nonlinear) {
    slacksKept = copyOf(zc, bs->xTrial + bs->numVars, tailLen);
    resetKept = copyOf(zc, bs->slackResetVec, bs->numDual);
  }
  const double penalties[4] = {bs->meritPenalty, bs->flexPenaltyLow, bs->flexPenaltyHigh, bs->penaltyFloor};
  const double fBarTrialKept = bs->fBarTrial;
  // The squares are taken before resetSlacks gets the residual to modify, and the second pass does
  // not recompute them.
  for (int32_t i = 0; i < bs->numDual; ++i) {
    bs->conResidSqTrial[i] = bs->conResidTrial[i] * bs->conResidTrial[i];
    bs->conResidSqSum += bs->conResidSqTrial[i];
  }
  resetSlacks(zc, bs->mu, bs->xTrial, &bs->fBarTrial, bs->conResidTrial, bs->slackResetVec, 0);
  meritTrialValues(zc);
  // A prediction that is not positive counts as a failure here, whatever the actual reduction.
  if (!nonlinear || (m.predRed > 0 && m.aredMerit >= kAcceptRatio * m.predRed)) return;
  // The second pass must start from the same state as the first, so all that the first may have
  // changed is put back. The residual comes from the caller's copy, which must hold numDual
  // entries taken before this call.
  bs->fBarTrial = fBarTrialKept;
  std::copy(slacksKept.get(), slacksKept.get() + tailLen, bs->xTrial + bs->numVars);
  std::copy(conResidTrialSaved, conResidTrialSaved + bs->numDual, bs->conResidTrial);
  std::copy(resetKept.get(), resetKept.get() + bs->numDual, bs->slackResetVec);
  bs->meritPenalty = penalties[0];
  bs->flexPenaltyLow = penalties[1];
  bs->flexPenaltyHigh = penalties[2];
  bs->penaltyFloor = penalties[3];
  resetSlacks(zc, bs->mu, bs->xTrial, &bs->fBarTrial, bs->conResidTrial, bs->slackResetVec, 1);
  // The result of this pass stands, whether or not it is better than the first.
  meritTrialValues(zc);
}
