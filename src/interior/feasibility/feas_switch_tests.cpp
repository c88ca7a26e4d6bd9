// Tests of the feasibility switch: whether a step of the main problem
// stalls on infeasibility (switch now), and whether the switched problem has
// done its work (switch back); with the switch residual they read.
#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "interior/barrier_init.h"
#include "interior/barrier_states.h"
#include "interior/state/barrier_state.h"
#include "interior/feasibility/feas_switch.h"
#include "presolve/problem/classify.h"
#include "solve/feasibility.h"
#include "zorvan.h"

namespace {

constexpr int32_t kMaxSwitches = 10;
constexpr int32_t kFirstTestIter = 3;
constexpr int32_t kRunItersBeforeStall = 2;
constexpr double kLinearProgress = 0.9;
constexpr double kActualProgress = 0.99;
constexpr double kTinyResid = 1e-8;
constexpr double kNearlyFeasible = 1e-4;
constexpr int32_t kBnbSwitchIter = 100;
constexpr double kBackLinearShare = 0.1;
constexpr double kBackFeasShare = 0.1;
constexpr double kNoChange = 0.999999;
constexpr int32_t kBackStalls = 4;
constexpr double kBackMuFloor = 1e-12;
constexpr int32_t kStepAccepted = 1;
constexpr int32_t kStepRejected = 2;

// Scratch array shared by both linearised residuals. A larger request may replace it and old
// contents are not kept for the caller, so each user fills it and takes its norm before another
// call.
double *residWork(ZV_context *zc, int64_t n) {
  BarrierRestartState &r = zc->barrierState->restart;
  if (r.residWorkLen < n) {
    allocDoubles(zc, &r.residWork, static_cast<uint64_t>(n));
    r.residWorkLen = n;
  }
  return r.residWork;
}

// ||J d + conResid||_2 over the rows of the run.
double linearResidNorm(ZV_context *zc, const double *d) {
  const BarrierState *bs = zc->barrierState;
  double *r = residWork(zc, std::max(bs->numDual, 1));
  std::copy(bs->conResid, bs->conResid + bs->numDual, r);
  // The Jacobian is stored as triplets, so entries with the same row and column simply add up.
  for (int64_t k = 0; k < bs->jacNnz; ++k) r[bs->jacRow[k]] += bs->jacValues[k] * d[bs->jacCol[k]];
  return norm2(zc, bs->numDual, r);
}

// Rows of the main problem kept in the switch residual: the constraint,
// fixed and presolved-bound rows, then the reformulation bound rows.
int32_t mainRowCount(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return bs->numConRows + bs->numFixed + zc->pre_nFiniteBnds;
}

// Maps a row of the run to its place in the switch residual, or to -1 for rows that have none.
// With head = 10, numDual = 18 and numReformulated = 2 the tail starts at 16: row 7 stays 7, row
// 17 becomes 11, and row 12 gives -1.
int32_t switchResidIndex(const ZV_context *zc, int32_t row) {
  const BarrierState *bs = zc->barrierState;
  const int32_t head = mainRowCount(zc);
  if (row < head) return row;
  const int32_t tail = bs->numDual - bs->cones.numReformulated;
  return row >= tail ? head + row - tail : -1;
}

// The minimum keeps every access within the allocated switch residual, even when the present
// layout has more rows.
int32_t switchResidCount(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return std::min(bs->numSwitchResid, mainRowCount(zc) + bs->cones.numReformulated);
}

bool penalisedColumn(const BarrierState *bs, int32_t col, int32_t n) { return col >= n && col < bs->penaltyVarsEnd; }

// Slacks lie on both sides of the cone block, which is not counted as slack. With numVars = 20,
// numIneqRows = 5 and coneDim = 3, columns 20 to 24 and those from 28 on are slacks, and 25 to 27
// are not.
bool slackColumn(const BarrierState *bs, int32_t col) {
  const int32_t coneBegin = bs->numVars + bs->numIneqRows;
  return col >= bs->numVars && (col < coneBegin || col >= coneBegin + bs->cones.coneDim);
}

// The complementarity measure of the pairs at x: the sum of their products.
double pairProductSum(const ZV_context *zc, const double *x) {
  double sum = 0.0;
  for (int32_t k = 0; k < zc->pre_ncc; ++k) sum += x[zc->pre_ccIndexList1[k]] * x[zc->pre_ccIndexList2[k]];
  return sum;
}

// The product sum at x linearised along d: sum (x_a x_b + x_a d_b + x_b d_a).
double linearizedPairProductSum(const ZV_context *zc, const double *x, const double *d) {
  double sum = 0.0;
  for (int32_t k = 0; k < zc->pre_ncc; ++k) {
    const int32_t a = zc->pre_ccIndexList1[k], b = zc->pre_ccIndexList2[k];
    sum += x[a] * x[b] + x[a] * d[b] + x[b] * d[a];
  }
  return sum;
}

// A residual norm combined with the complementarity measure of its point.
double withComplementarity(const ZV_context *zc, double resid, double measure) {
  return zc->pre_ncc > 0 ? std::hypot(resid, measure) : resid;
}

// The linearised residual of the step the switch rule judges: the direct
// step, or the normal part of a CG step; with complementarity pairs
// combined with their linearised measure.
double stepLinearResid(ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  // The normal step is used only when the direct step was not taken and the array exists;
  // otherwise the full step direction is judged.
  const double *d = bs->directStepOk == 0 && bs->normalStep != nullptr ? bs->normalStep : bs->stepDir;
  const double b = linearResidNorm(zc, d);
  return zc->pre_ncc > 0 ? withComplementarity(zc, b, linearizedPairProductSum(zc, bs->x, d)) : b;
}

void recordTrialFeasError(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  double *h = bs->restart.feasErrHistory;
  // Shift from the oldest entry down, since the other order would overwrite values before they are
  // moved.
  h[2] = h[1];
  h[1] = h[0];
  h[0] = feasErrorPresolved(zc, bs->xTrial, zc->pre_c, nullptr, nullptr, nullptr);
}

}  // namespace

// Compares three residuals: a at the current point, b predicted by the linear model, and c at the
// trial point. A switch follows when the model promises little and the trial delivers little for
// switchLevel tests in a row. It must therefore be called while x and xTrial still hold the two
// ends of the step.
bool testSwitchToFeasProblem(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->restartKind == RESTART_SWITCHED_PROBLEM || bs->switchCount >= kMaxSwitches) return false;
  const int32_t R = bs->stepResult;
  // Recorded before the early iteration test, so the history already fills during the first
  // iterations.
  if (R == kStepAccepted) recordTrialFeasError(zc);
  if (zc->nIters <= kFirstTestIter) return false;
  const bool direct = bs->directStepOk != 0;
  const double a = withComplementarity(zc, bs->conResidNorm, pairProductSum(zc, bs->x));
  const double c = withComplementarity(zc, bs->measures.conResidNormTrial, pairProductSum(zc, bs->xTrial));
  // Under the moderate rule an accepted direct step clears the stall count, but a rejected step
  // that is direct, or any rejected step with complementarity pairs, leaves the count as it is.
  if (zc->resolvedBarSwitchrule == ZV_BAR_SWITCHRULE_MODERATE) {
    if (R == kStepRejected && (zc->pre_ncc > 0 || direct)) return false;
    if (R == kStepAccepted && direct) {
      bs->switchTestCount = 0;
      return false;
    }
  }
  if (zc->pre_m <= 0) {
    bs->switchTestCount = 0;
    return false;
  }
  const double b = stepLinearResid(zc);
  const double feasErr = bs->feasErr;
  // The feasibility flag alone is not enough: the error must also be at most 1e-4. Without the
  // flag it must be at most 1e-8.
  const bool nearlyFeasible = (bs->isFeasible != 0 || feasErr <= kTinyResid) && feasErr <= kNearlyFeasible;
  // A rejected step also counts as no progress when the actual reduction of infeasibility is
  // negative, whatever c says.
  const bool noProgress = c > kActualProgress * a || (R == kStepRejected && bs->measures.aredInf < 0.0);
  // With a = 1, b = 0.95 and c = 0.995 both progress tests fail and the step counts as stalled; b
  // = 0.5 would not, as the model still expects a real reduction. Runs that already have penalty
  // variables are excluded.
  const bool stalled = bs->numPenaltyVars == 0 && !nearlyFeasible && b >= kLinearProgress * a && c > kTinyResid &&
                       noProgress;
  bool result = false;
  if (stalled && bs->itersKind2 > kRunItersBeforeStall) {
    // The count must reach switchLevel without a break, because any test that gets here and is not
    // stalled resets it.
    result = ++bs->switchTestCount >= bs->switchLevel;
  } else {
    bs->switchTestCount = 0;
  }
  // Separate route for node subproblems other than the root: after 100 iterations without a
  // feasible point the first switch is made even if no stall was counted.
  const bool bnbStuck = zc->isNodeSubproblem != 0 && zc->isMipRootSubproblem == 0 && bs->numPenaltyVars == 0 &&
                        bs->isFeasible == 0 && bs->switchCount == 0 && zc->nIters >= kBnbSwitchIter;
  return result || bnbStuck;
}

// Rebuilds the residual the main problem would have at x. It also stores the pair measure that
// testSwitchBack combines with it, so it must run before that test.
void updateSwitchResid(ZV_context *zc, const double *conResid, const double *x) {
  BarrierState *bs = zc->barrierState;
  if (bs->switchResid == nullptr) return;
  const int32_t count = switchResidCount(zc);
  std::fill(bs->switchResid, bs->switchResid + bs->numSwitchResid, 0.0);
  for (int32_t row = 0; row < bs->numDual; ++row) {
    const int32_t i = switchResidIndex(zc, row);
    if (i >= 0 && i < count) bs->switchResid[i] = conResid[row];
  }
  // This pointer walks through the relaxation variables in the order of penaltyCons: two per
  // equality, one per other row. It has to advance even when the row is skipped, or all later rows
  // would read the wrong variable.
  const double *relax = x + zc->pre_n;
  for (int32_t k = 0; k < bs->numPenaltyCons; ++k) {
    const int32_t j = bs->penaltyCons[k];
    const int32_t row = bs->conRow[j];
    const int32_t kind = zc->conType[j];
    double take = 0.0;
    if (kind == BOUND_EQUAL) {
      // An equality is relaxed by a difference of two variables. If its residual is 0 only because
      // they are 0.3 and 0, adding 0.3 brings the hidden violation back.
      take = relax[0] - relax[1];
      relax += 2;
    } else {
      // Upper rows are negated in the barrier residual, so their relaxation
      // enters it with the same sign as on lower rows.
      take = -*relax;
      ++relax;
    }
    if (row >= 0 && row < count) bs->switchResid[row] += take;
  }
  bs->restart.compMeasure = pairProductSum(zc, x);
}

// Predicts the switch residual after the step. Relaxation columns are left out because their
// effect was already removed from the residual, and slack steps do not enter either. The results
// go to residLinNorm and compLinMeasure for testSwitchBack.
void linearizedSwitchResid(ZV_context *zc, const double *step) {
  BarrierState *bs = zc->barrierState;
  if (bs->switchResid == nullptr) return;
  const int32_t count = switchResidCount(zc);
  double *r = residWork(zc, std::max(count, 1));
  std::copy(bs->switchResid, bs->switchResid + count, r);
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int32_t col = bs->jacCol[k];
    if (penalisedColumn(bs, col, zc->pre_n) || slackColumn(bs, col)) continue;
    const int32_t i = switchResidIndex(zc, bs->jacRow[k]);
    if (i >= 0 && i < count) r[i] += bs->jacValues[k] * step[col];
  }
  bs->restart.residLinNorm = norm2(zc, count, r);
  if (zc->pre_ncc > 0) bs->restart.compLinMeasure = linearizedPairProductSum(zc, bs->x, step);
}

bool testSwitchBack(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->restartKind != RESTART_SWITCHED_PROBLEM) return false;
  BarrierRestartState &rs = bs->restart;
  double a = norm2(zc, switchResidCount(zc), bs->switchResid);
  const int32_t rule = zc->resolvedBarMurule;
  // For the quality rules with this corrector setting, the sum of infeasibilities at the presolved
  // point replaces the norm of the switch residual.
  if (bs->directStepOk != 0 && bs->mpcFlag == 3 && (rule == ZV_BAR_MURULE_QUALITY || rule == ZV_BAR_MURULE_QUALITYFC)) {
    a = sumInfeasibilities(zc, zc->pre_m, zc->pre_n, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_x,
                           zc->pre_xLoBnds, zc->pre_xUpBnds, nullptr, nullptr);
  }
  a = withComplementarity(zc, a, rs.compMeasure);
  const double b = withComplementarity(zc, rs.residLinNorm, rs.compLinMeasure);
  const double feasErr = bs->feasErr;
  // Either the linear model and the true error both show a tenfold reduction, or one of the
  // absolute tests holds. With a = 1, b = 0.05, feasErrAtSwitch = 2 and feasErr = 0.15, the first
  // condition is met since 0.15 <= 0.2.
  if ((b <= kBackLinearShare * a && feasErr <= kBackFeasShare * rs.feasErrAtSwitch) || bs->isFeasible != 0 ||
      a <= kTinyResid || feasErr <= kTinyResid || feasErr <= kBackFeasShare * bs->feasErr0) {
    return true;
  }
  // The previous values below are written at the end of this function, so the comparison waits
  // until the switched run has made more than one iteration.
  if (bs->itersKind3 > 1) {
    if (a >= kNoChange * rs.residNormPrev && feasErr >= kNoChange * rs.feasErrPrev) {
      // The barrier function counts as moved when its change exceeds its own present size: from 10
      // to 4 the change 6 is above 4.
      const bool moved = std::fabs(bs->fBar - rs.fBarPrev) > std::fabs(bs->fBar);
      // The fifth stall in a row can mark the subproblem as solved and allow a mu update, provided
      // mu is still above its floor. This does not end the switched run; the function still
      // returns false.
      if (++bs->switchStallCount > kBackStalls && bs->mu > std::max(kBackMuFloor, bs->muMin) && moved) {
        bs->subproblemSolved = 1;
        bs->muUpdateAllowed = 1;
      }
    } else {
      bs->switchStallCount = 0;
    }
  }
  rs.residNormPrev = a;
  rs.feasErrPrev = feasErr;
  rs.fBarPrev = bs->fBar;
  return false;
}
