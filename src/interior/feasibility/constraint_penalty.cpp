// Relaxation variables of penalised constraints (one per inequality, a
// positive and a negative part per equality, in constraint order) and the
// rule that raises the penalty weight on stalled infeasible runs, lowers its
// scale until the penalty reaches its target, and then treats the run as a
// feasibility problem.
#include "interior/feasibility/constraint_penalty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

namespace {

constexpr int32_t kPenaltyAll = 2;
constexpr int32_t kPenaltyEqualities = 3;
constexpr int32_t kPenaltyViolated = 4;
constexpr int32_t kBoundKindReformulated = 6;
constexpr int32_t kSwitchedProblem = 3;
constexpr double kViolationTol = 1e-6;
constexpr double kStartValue = 0.1;
constexpr double kSlackMargin = 1e-8;
constexpr double kValueFloor = 5e-16;
constexpr double kStallRatio = 0.9;
constexpr double kLongStallRatio = 0.999999;
constexpr double kWeightGrowth = 10.0;
constexpr double kScaleShrink = 0.1;
constexpr double kReducedScaleDivisor = 1e6;
constexpr double kBnbTargetCap = 1e20;
constexpr double kBnbTargetMuFactor = 1e10;
constexpr int32_t kEarlyUpdates = 3;
constexpr int32_t kLateUpdates = 100;
// relaxSumHistory must hold at least this many values, since the update fills and shifts that
// range.
constexpr int32_t kHistoryLength = 100;
constexpr int32_t kRecentSums = 3;

bool barrierAlgorithm(const ZV_context *zc) {
  return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT || zc->resolvedAlgorithm == ZV_ALG_BAR_CG;
}

// Relative for bounds above 1 and absolute otherwise: b = 1000 gives 1e-3, while b = -1000 still
// gives 1e-6.
double tol(double b) { return kViolationTol * std::max(1.0, b); }

// A range row counts as a lower row, so the violation tests and start values here look only at its
// lower side.
bool lowerKind(int32_t kind) { return kind == BOUND_LOWER || kind == BOUND_RANGE; }
bool upperKind(int32_t kind) { return kind == BOUND_UPPER || kind == kBoundKindReformulated; }

// Whether constraint j is penalised under the setting p, and as which kind.
bool penalised(const ZV_context *zc, int32_t p, int32_t j, bool *equality) {
  const int32_t kind = zc->conType[j];
  const double c = zc->pre_c[j], lo = zc->pre_cLoBnds[j], up = zc->pre_cUpBnds[j];
  *equality = kind == BOUND_EQUAL;
  if (lowerKind(kind)) return p == kPenaltyAll || (p == kPenaltyViolated && c < lo - tol(lo));
  if (upperKind(kind)) return p == kPenaltyAll || (p == kPenaltyViolated && c > up + tol(up));
  if (kind == BOUND_EQUAL) {
    return p == kPenaltyAll || p == kPenaltyEqualities || (p == kPenaltyViolated && std::fabs(c - lo) > tol(lo));
  }
  return false;
}

// Violation measure of a penalised constraint: c - cLo, or cUp - c for upper rows.
double violation(int32_t kind, double c, double lo, double up) { return upperKind(kind) ? up - c : c - lo; }

double positiveRelaxSum(const BarrierState *bs, int32_t pre_n, const double *x, double *largest) {
  double sum = 0.0, top = 0.0;
  // Negative entries add nothing to the sum, and the largest value never drops below 0, also when
  // there are no relaxation variables.
  for (int32_t j = pre_n; j < bs->penaltyVarsEnd; ++j) {
    top = std::max(top, x[j]);
    if (x[j] > 0.0) sum += x[j];
  }
  *largest = top;
  return sum;
}

// Needs count of at least 1, as the maximum of an empty range cannot be read.
double largestOf(const double *v, int32_t count) { return *std::max_element(v, v + count); }

}  // namespace

void selectPenaltyCons(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  // Cleared before the early return, so a run without penalised constraints does not keep the
  // counts of an earlier one.
  bs->numPenaltyCons = bs->numPenaltyEq = bs->numPenaltyIneq = bs->numPenaltyVars = 0;
  bs->penaltyActive = 0;
  const int32_t p = zc->resolvedBarPenaltycons;
  if (p < kPenaltyAll || p > kPenaltyViolated || !barrierAlgorithm(zc) || zc->pre_m < 1) return;
  allocInts(zc, &bs->penaltyCons, static_cast<uint64_t>(zc->pre_m));
  for (int32_t j = 0; j < zc->pre_m; ++j) {
    bool equality = false;
    if (!penalised(zc, p, j, &equality)) continue;
    bs->penaltyCons[bs->numPenaltyCons++] = j;
    ++(equality ? bs->numPenaltyEq : bs->numPenaltyIneq);
  }
  // An equality needs a positive and a negative part: 3 inequalities and 2 equalities make 7
  // variables.
  bs->numPenaltyVars = bs->numPenaltyIneq + 2 * bs->numPenaltyEq;
  bs->penaltyActive = bs->numPenaltyVars > 0 ? 1 : 0;
}

void countRelaxedEq(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t r = zc->options.bar_relaxcons;
  const bool relax = (r == ZV_BAR_RELAXCONS_EQS || r == ZV_BAR_RELAXCONS_ALL) && barrierAlgorithm(zc);
  bs->numRelaxedEq = relax ? zc->pre_nEq : 0;
  bs->relaxEqActive = relax ? 1 : 0;
}

void initPenaltyVars(ZV_context *zc, int mode, double *x, double value) {
  const BarrierState *bs = zc->barrierState;
  double *r = x + zc->pre_n;
  if (mode == 0) {
    std::fill(r, r + bs->numPenaltyVars, kStartValue);
    return;
  }
  const double t = value;
  // The variables carry no index of their own. They are matched to constraints by position, so
  // each routine that fills them must walk penaltyCons in the same order.
  for (int32_t k = 0; k < bs->numPenaltyCons; ++k) {
    const int32_t j = bs->penaltyCons[k];
    const int32_t kind = zc->conType[j];
    const double d = violation(kind, zc->pre_c[j], zc->pre_cLoBnds[j], zc->pre_cUpBnds[j]);
    // The two parts differ by d and neither is below t. With t = 0.1, d = 0.5 gives 0.6 and 0.1,
    // and d = -0.5 gives 0.1 and 0.6. An inequality needs only the part that lifts a negative d.
    if (kind == BOUND_EQUAL) {
      *r++ = d >= 0.0 ? d + t : t;
      *r++ = d >= 0.0 ? t : t - d;
    } else {
      *r++ = d >= 0.0 ? t : t - d;
    }
  }
}

void zeroRelaxVars(ZV_context *zc, double *x) {
  const BarrierState *bs = zc->barrierState;
  std::fill(x + bs->penaltyVarsEnd, x + bs->numVars, 0.0);
}

double initPenaltyVarsFromCons(ZV_context *zc, int mode, const double *c, const double *cLo, const double *cUp,
                               double *x, double t) {
  const BarrierState *bs = zc->barrierState;
  const double T = 4.0 * t * t;
  double *r = x + zc->pre_n;
  for (int32_t k = 0; k < bs->numPenaltyCons; ++k) {
    const int32_t j = bs->penaltyCons[k];
    const int32_t kind = zc->conType[j];
    const double d = violation(kind, c[j], cLo[j], cUp[j]);
    if (kind == BOUND_EQUAL) {
      // Closed form for parts p and n with p - n = d and t/p + t/n = 2, both positive for t > 0.
      // With t = 4 and d = 3, e is 2.5, so p = 6 and n = 3.
      const double e = std::sqrt(d * d + t * t) / 2.0;
      *r++ = std::max(kValueFloor, (t + d) / 2.0 + e);
      *r++ = std::max(kValueFloor, (t - d) / 2.0 + e);
      continue;
    }
    // Slacks follow the variables and belong to inequality rows only, so the number of equality
    // rows is taken off the row index.
    double &s = x[bs->numVars + bs->conRow[j] - bs->numEqRows];
    double rel = 0.0;
    // Sets slack and relaxation together so that s - rel = d. With t = 2 and d = -3 the root is 5,
    // so rel = 4 + 2 = 6 and s = 3.
    if (mode == 1) {
      rel = (std::sqrt(d * d + T) - d) / 2.0 + t;
      s = d + rel;
    } else if (s >= d + kSlackMargin) {
      rel = s - d;
    } else if (s >= d) {
      s += kSlackMargin;
      rel = s - d;
    } else {
      rel = kSlackMargin;
      s = d + kSlackMargin;
    }
    // Slack and relaxation have to stay strictly positive for the barrier; where the floor acts, s
    // - rel = d no longer holds exactly.
    s = std::max(kValueFloor, s);
    *r++ = std::max(kValueFloor, rel);
  }
  return T;
}

// Raises the pressure in two stages: the weight grows to the target T, then the scale shrinks to
// machine epsilon, at which point the run is treated as a feasibility problem. Returns the largest
// sum in the history after 100 updates, and 0 before that.
double updateConsPenalty(ZV_context *zc, const double *x, double *penaltyWeight, double *penaltyScale) {
  BarrierState *bs = zc->barrierState;
  const bool switched = bs->restartKind == kSwitchedProblem;
  const bool bnb = zc->isNodeSubproblem != 0;
  // In a node subproblem without switching the target follows mu: mu = 0.1 gives 1e9, while mu =
  // 1e-8 gives only 100 and leaves penaltyTargetBnb in force if that is 1000.
  const double T = bnb && bs->switchEnabled == 0
                       ? std::min(kBnbTargetCap, std::max(bs->penaltyTargetBnb, kBnbTargetMuFactor * bs->mu))
                       : bs->penaltyTarget;
  const double d = zc->feasErrorScale * bs->muStep;
  const bool monotone =
      zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE || (bs->globStall != 0 && bs->globStallCount > 1);
  double *hist = bs->relaxSumHistory;
  // Sums from before the switch belong to another problem and would distort the stall tests.
  if (switched && bs->itersKind3 == 0) std::fill(hist, hist + kHistoryLength, 0.0);

  double l = 0.0;
  const double S = positiveRelaxSum(bs, zc->pre_n, x, &l);
  double W = *penaltyWeight, s = *penaltyScale;
  const double eps = DBL_EPSILON;
  bool increase = false, reduce = false;
  const int32_t iter = zc->nIters;
  const int32_t runIters = switched ? bs->itersKind3 : iter;
  const bool early = runIters <= kEarlyUpdates;
  const bool late = runIters > kLateUpdates;
  const bool feasible = bs->isFeasible != 0;

  // A run that must first get feasible asks for the full penalty at its start; the request below
  // lifts the weight to T and drops the scale to epsilon in one go.
  if ((iter == 0 || zc->itersSinceRestart == 0) && bs->getFeasible != 0 && !feasible) {
    bs->penaltyUpdateRequest = 1;
  } else if (feasible) {
    // Despite the name, this case raises the scale again, which lowers the ratio W / s: W = 1 and
    // s = 1e-8 lead to s = 1e-6.
    if (s < 1.0 && W >= T && W > kReducedScaleDivisor * s && !switched) reduce = true;
  } else if (d < l && (W < T || s > eps)) {
    if (iter > 0 && bs->subproblemSolved == 1) {
      increase = true;
    } else if (!early) {
      // Waits until three earlier sums exist, then calls it a stall if the sum fell by less than a
      // tenth. After 10, 9.5 and 9.2 the limit is 9, so S = 9.1 raises the penalty.
      increase = kStallRatio * largestOf(hist, kRecentSums) < S;
    }
  }
  // Moves the excess weight into the scale while W / s stays the same: T = 1e6, W = 1e8 and s = 1
  // become W = 1e6 and s = 0.01.
  if (W > 10.0 * T) {
    const double unscaled = W / s;
    W = T;
    if (s > eps) s = std::max(eps, T / unscaled);
  }
  double H = 0.0;
  if (late) {
    H = largestOf(hist, kHistoryLength);
    // In long runs an infeasible point raises the penalty even with relaxations below d, when the
    // sum is not clearly under the largest of the last hundred.
    if (!feasible && !increase && bs->switchMode == 0) increase = kLongStallRatio * H < S;
  }
  // Shifted only after the stall tests, so that S is compared with older sums and not with itself.
  // The ranges overlap to the right, hence the copy from the back.
  std::copy_backward(hist, hist + kHistoryLength - 1, hist + kHistoryLength);
  hist[0] = S;

  const bool request = bs->penaltyUpdateRequest != 0;
  if (increase || reduce || request) {
    // With T = 1000 a weight of 10 goes to 100 and then to 1000; the update that reaches T also
    // makes the first cut of the scale. From 1 the scale takes sixteen cuts by ten to fall below
    // epsilon.
    if ((T > W || request) && !reduce) W = request ? std::max(W, T) : kWeightGrowth * W;
    if (T <= W || request) s = reduce ? std::min(1.0, W / kReducedScaleDivisor) : request ? std::min(s, eps)
                                                                                          : kScaleShrink * s;
    bs->subproblemSolved = 0;
    // Under the monotone rule mu is held after a penalty change, so the changed problem is first
    // worked on at the same mu.
    if (monotone) bs->muUpdateAllowed = 0;
  }

  if (T <= W && s <= eps) {
    // Saved on entry only; later iterations of the phase would overwrite the values that leaving
    // it has to restore.
    if (bs->penaltyTargetReached == 0) {
      bs->savedPenaltyFloor = bs->penaltyFloor;
      bs->savedMu = bs->mu;
      bs->penaltyTargetReached = 1;
    }
    const int32_t f = zc->resolvedBarFeasible;
    if (f != ZV_BAR_FEASIBLE_GET && f != ZV_BAR_FEASIBLE_GET_STAY) zc->resolvedBarMurule = ZV_BAR_MURULE_MONOTONE;
    bs->switchMode = 1;
    ++bs->feasPhaseIters;
    // A node that stays infeasible for more than 100 iterations of this phase without lowering the
    // sum ends as infeasible. barrierRestart counts this code among those that can lead to a
    // restart.
    if (bnb && !feasible && bs->feasPhaseIters > kLateUpdates && S > kLongStallRatio * H) {
      zc->returnCode = -200;
      bs->stepResult = 3;
    }
  } else {
    // Leaving the phase brings back the penalty floor and mu of its start, but only in runs
    // without switching. The resolved mu rule is not set back here.
    if (bs->penaltyTargetReached != 0 && bs->switchEnabled == 0) {
      bs->penaltyFloor = bs->savedPenaltyFloor;
      bs->mu = bs->savedMu;
    }
    bs->penaltyTargetReached = 0;
    bs->switchMode = 0;
    bs->feasPhaseIters = 0;
  }
  // A request is valid for one update; left standing, it would force the full penalty again in the
  // next one.
  bs->penaltyUpdateRequest = 0;
  *penaltyWeight = W;
  *penaltyScale = s;
  return H;
}

// Reports the largest relaxation still in use, which is 0 when no constraint is penalised.
double barrierPenaltyError(ZV_context *zc, const double *x) {
  double largest = 0.0;
  positiveRelaxSum(zc->barrierState, zc->pre_n, x, &largest);
  return largest;
}
