// Slack resets: onto the target (exactly in stay-feasible mode and for
// variables that honour their bounds), up to the target, down to it when
// the merit function does not get worse, or pushed out after a short step.
// A target that is not positive is never put into the point.
#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// A downward reset is refused for a target below this value, even when the fraction-to-boundary
// limit would allow a smaller slack.
constexpr double kResetFloor = 5e-16;
constexpr double kPushOutFrac = 0.01;
constexpr double kPushOutMax = 1e6;
constexpr double kPushOutDivisor = 10.0;

// State shared by all resets of one call. The point, fBar and resid belong to the caller and are
// changed in place, so each reset sees what the earlier ones left behind.
struct ResetContext {
  ZV_context *zc;
  BarrierState *bs;
  double mu;
  double nu;
  double *point;
  double *fBar;
  double *resid;
  bool pushOut;
  bool resetDown;

  // The residual norm comes from the running sum of squares. Repeated subtraction can round that
  // sum slightly below zero, hence the clamp before the root.
  double h() const { return std::sqrt(std::max(0.0, bs->conResidSqSum)); }
  // Holds only the merit terms that moving one slack changes; the rest cancel when two values are
  // compared. Needs s > 0.
  double phi(double s, double hv) const { return -mu * std::log(s) + nu * hv; }
  // Swaps one logarithm in fBar instead of summing the barrier again, so the old and the new slack
  // must both be positive. With mu 0.1, a move from 0.5 to 1 lowers fBar by about 0.069.
  void moveSlack(int32_t pos, double u) {
    *fBar += mu * std::log(point[pos]);
    point[pos] = u;
    *fBar -= mu * std::log(u);
  }
  // The full reset: the slack onto its target and the row's residual out of h.
  void fullReset(int32_t pos, int32_t row, double t) {
    moveSlack(pos, t);
    resid[row] = 0.0;
    bs->conResidSqSum -= bs->conResidSqTrial[row];
    bs->conResidSqTrial[row] = 0.0;
  }
  // Exact reset; a target that is not positive keeps the slack.
  void exactReset(int32_t pos, int32_t row, double t, bool boundRow) {
    if (t <= 0.0) {
      if (zc->options.debug == ZV_DEBUG_PROBLEM) {
        if (boundRow) {
          logMessage(zc, "ERROR: non-positive slack! x[%d]=%e <resetSlacks>\n", pos, t);
        } else {
          logMessage(zc, "ERROR: non-positive slack! %e <resetSlacks>\n", t);
        }
      }
      return;
    }
    // A slack that is not positive has no logarithm to take out of fBar, so the other branch only
    // adds the new term.
    if (point[pos] > 0.0) {
      moveSlack(pos, t);
    } else {
      point[pos] = t;
      *fBar -= mu * std::log(t);
    }
    resid[row] = 0.0;
  }
  // Tries the resets in order: down, up, push out. The three indices differ: pos is for the point,
  // row for the residual, slack for slackStepFrac.
  void ruleReset(int32_t pos, int32_t row, int32_t slack, double t) {
    const double s = point[pos];
    if (s <= 0.0) return;
    const double frac = bs->slackStepFrac[slack];
    const double hv = h();
    const double w = bs->conResidSqTrial[row];
    if (resetDown && s > t) {
      // With fracToBoundary 0.995 and a current slack of 2, the target may not lie below 0.01.
      const double lowest = std::max(kResetFloor, (1.0 - bs->fracToBoundary) * bs->x[pos]);
      if (t >= lowest && frac >= 1.0 && phi(t, std::sqrt(std::max(0.0, hv * hv - w))) <= phi(s, hv)) {
        fullReset(pos, row, t);
        return;
      }
    }
    // Moving up needs no merit test: the larger slack lowers the barrier term and the row's
    // residual vanishes.
    if (s < t) {
      fullReset(pos, row, t);
      return;
    }
    if (!pushOut || s <= t || frac >= kPushOutFrac) return;
    // Tries the largest factor first and takes the first that does not worsen the merit. A step
    // fraction of 0.004 gives 250, 25 and 2.5, then stops.
    for (double b = std::min(1.0 / frac, kPushOutMax); b > 1.0; b /= kPushOutDivisor) {
      const double sNew = b * s, rNew = t - sNew;
      // Replaces the row's old share w of the squared norm by that of the new residual.
      const double h2 = std::max(0.0, hv * hv - w + rNew * rNew);
      if (phi(sNew, std::sqrt(h2)) <= phi(s, hv)) {
        moveSlack(pos, sNew);
        resid[row] = rNew;
        bs->conResidSqTrial[row] = rNew * rNew;
        bs->conResidSqSum = h2;
        return;
      }
    }
  }
};

// A cone block moves onto its target when the target lies strictly inside
// the cone with a larger determinant; its rows leave the residual.
void resetConeSlacks(ResetContext &rc, const double *q) {
  const BarrierState *bs = rc.bs;
  const ConeData &cd = bs->cones;
  const int32_t rows = bs->numEqRows + bs->numIneqRows, slacks = coneBlockBegin(bs);
  if (!coneBlocksPresent(cd)) return;
  for (int32_t i = 0; i < cd.numCones; ++i) {
    const int32_t first = cd.coneStart[i], size = cd.coneSize[i];
    const double *t = q + rows + first;
    double *s = rc.point + slacks + first;
    double tTail = 0.0, sTail = 0.0;
    for (int32_t r = 1; r < size; ++r) {
      tTail += t[r] * t[r];
      sTail += s[r] * s[r];
    }
    const double detT = t[0] * t[0] - tTail, detS = s[0] * s[0] - sTail;
    // The head is tested as well because the determinant alone ignores its sign: (-5, 3) has
    // determinant 16 but lies outside the cone.
    if (std::sqrt(tTail) >= t[0] || detT <= detS) continue;
    if (detS > 0.0) *rc.fBar += 0.5 * rc.mu * std::log(detS);
    *rc.fBar -= 0.5 * rc.mu * std::log(detT);
    for (int32_t r = 0; r < size; ++r) {
      s[r] = t[r];
      rc.resid[rows + first + r] = 0.0;
      rc.bs->conResidSqSum -= rc.bs->conResidSqTrial[rows + first + r];
      rc.bs->conResidSqTrial[rows + first + r] = 0.0;
    }
  }
}

}  // namespace

void resetSlacks(ZV_context *zc, double mu, double *point, double *fBar, double *resid, const double *q,
                 int resetDown) {
  BarrierState *bs = zc->barrierState;
  if (bs->numSlacks + bs->cones.coneDim == 0) return;
  // Push-out is limited to infeasible iterates outside switch mode, with no switch counted.
  const bool pushOut = bs->isFeasible == 0 && bs->switchMode == 0 && bs->switchCount == 0;
  ResetContext rc{zc, bs, mu, bs->meritPenalty, point, fBar, resid, pushOut, resetDown != 0};
  const double range = zc->options.bndrange;
  const bool stay = bs->feasMode != 0;
  // Rows whose constraint must honour its bounds.
  Scratch<int32_t> honoured(zc, bs->numDual);
  for (int32_t i = 0; i < zc->pre_m && zc->pre_cHonorBnds != nullptr; ++i) {
    if (bs->conRow[i] >= 0 && zc->pre_cHonorBnds[i] == 1) honoured[bs->conRow[i]] = 1;
  }
  for (int32_t i = 0; i < bs->numIneqRows; ++i) {
    const int32_t row = bs->numEqRows + i, pos = ineqSlackBegin(bs) + i;
    const bool lower = bs->cLoBarrier[row] > -range, upper = bs->cUpBarrier[row] < range;
    if (!lower && !upper) continue;
    // A row with both bounds finite takes its target from the lower one; the sign flips only when
    // the upper bound stands alone.
    const double t = lower ? q[row] : -q[row];
    if (stay && (bs->feasModeAllowed != 0 || honoured[row] == 1)) {
      rc.exactReset(pos, row, t, false);
    } else {
      rc.ruleReset(pos, row, i, t);
    }
  }
  resetConeSlacks(rc, q);
  const int32_t rows = boundRowBegin(bs), slacks = boundSlackBegin(bs);
  // Bound rows run ordinary, penalty, then relaxed equalities and reformulated cones. With 20
  // rows, 4 penalty variables, 3 relaxed equalities and 2 reformulated, rows 0-7 are ordinary,
  // 8-11 penalty, and 12-19 are skipped.
  const int32_t ordinary = bs->numBoundRows - bs->numPenaltyVars - 2 * bs->numRelaxedEq - bs->cones.numReformulated;
  for (int32_t j = 0; j < bs->numBoundRows; ++j) {
    const int32_t v = bs->boundVar[j];
    const bool penaltyRow = j >= ordinary && j < ordinary + bs->numPenaltyVars;
    if (j >= ordinary && !penaltyRow) continue;
    // Exact resets measure the distance to the bound from the point itself, while the rule-based
    // ones below use q.
    const double qj = point[v] - bs->boundValue[j];
    const double t = bs->boundSide[j] == 1 ? qj : -qj;
    const bool honour = v < zc->pre_n && bs->varHonorBounds[v] == 1;
    if (penaltyRow || (bs->feasModeAllowed != 0 && stay) || honour) {
      rc.exactReset(slacks + j, rows + j, t, true);
    } else {
      rc.ruleReset(slacks + j, rows + j, bs->numIneqRows + j, bs->boundSide[j] == 1 ? q[rows + j] : -q[rows + j]);
    }
  }
}
