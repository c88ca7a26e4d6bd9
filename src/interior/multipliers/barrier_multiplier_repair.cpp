// Repairs of barrier multiplier estimates and the measures read from them.
// Every routine works on the inequality and bound multipliers with their
// slacks; equality, fixed-variable and cone rows are left alone unless said.
#include "interior/multipliers/barrier_multiplier_repair.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "interior/state/barrier_ineq_pairs.h"
#include "interior/state/barrier_state.h"
#include "context/scratch_array.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cones/cone_steplength.h"

namespace {

// Smallest value a multiplier may keep in replaceNegByPrimal, and the least margin handed to the
// cone shift there.
constexpr double kTinyMultiplier = 1e-15;
constexpr double kPrimalThresholdFactor = 1e-5;
constexpr double kIneqMultiplierCap = 1e10;
constexpr double kFirstIterGrowth = 1e6;
constexpr double kSmallMu = 0.001;
// Starting value of the minimum search in minIneqMultiplier, so it is what comes back when there
// are rows but no inequality pair.
constexpr double kNoIneqMultiplier = 1e99;
constexpr double kProductCap = 1e16;
constexpr double kProductFloor = 3e-16;
constexpr double kTinyValue = 1e-20;
constexpr double kBlendThreshold = 1e-5;

// Multiplier blocks of the cones follow the equality and inequality rows; the cone slacks in x
// likewise follow the variables and the inequality slacks.
double *coneBlock(const BarrierState *bs, double *lambda) { return lambda + bs->numEqRows + bs->numIneqRows; }

// The Jacobian entry of bound row j in its variable's column.
double boundSign(const BarrierState *bs, int32_t j) { return bs->boundSide[j] == 1 ? 1.0 : -1.0; }

// A cone multiplier block whose determinant is below mu^2 / det(s) becomes
// mu s^-1, the multiplier of the central path at the cone's slack s.
void raiseSmallConeMultipliers(ZV_context *zc, double mu, const double *x, double *lambda) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  const double *s = x + bs->numVars + bs->numIneqRows;
  double *z = coneBlock(bs, lambda);
  Scratch<double> detS(zc, cd.numCones), detZ(zc, cd.numCones);
  SOConeDet(zc, s, detS.get());
  SOConeDet(zc, z, detZ.get());
  for (int32_t k = 0; k < cd.numCones; ++k) {
    // Both tests are negated so that a NaN determinant also skips the cone. A slack on or outside
    // the cone boundary has no usable inverse and keeps its multiplier.
    if (!(detS[k] > 0.0) || !(detZ[k] < mu * mu / detS[k])) continue;
    // The inverse of s is (head, -tail) / det(s). With mu = 0.1 and s = (2, 1), det is 3 and z
    // becomes (0.0667, -0.0333), so <s, z> = 0.1333 - 0.0333 = 0.1 = mu.
    const double scale = mu / detS[k];
    const int32_t head = cd.coneStart[k];
    z[head] = scale * s[head];
    for (int32_t r = head + 1; r < cd.coneStart[k + 1]; ++r) z[r] = -scale * s[r];
  }
}

}  // namespace

void replaceNegByZero(ZV_context *zc, double *lambda) {
  const BarrierState *bs = zc->barrierState;
  forEachIneqPair(bs, [&](int32_t row, int32_t) { lambda[row] = std::max(0.0, lambda[row]); });
  if (bs->cones.numCones > 0) SOConeSetInfeasibleToZero(zc, coneBlock(bs, lambda));
}

// Slacks must be nonzero because p divides by them. With mu = 0.1 and s = 0.5, p is 0.2 and the
// strict threshold 2e-6: a multiplier of 1e-6 becomes 0.2 under it but stays when relaxed.
void replaceNegByPrimal(ZV_context *zc, double mu, const double *x, double *lambda) {
  const BarrierState *bs = zc->barrierState;
  const bool relaxed = zc->resolvedAlgorithm != ZV_ALG_BAR_DIRECT || bs->directStepOk != 0 || bs->dualStepOk != 0;
  forEachIneqPair(bs, [&](int32_t row, int32_t slack) {
    const double p = mu / x[slack];
    const double scaled = kPrimalThresholdFactor * p;
    const double threshold = relaxed || scaled < kTinyMultiplier ? kTinyMultiplier : scaled;
    if (lambda[row] < threshold) lambda[row] = p;
  });
  if (bs->cones.numCones > 0) {
    raiseSmallConeMultipliers(zc, mu, x, lambda);
    SOConeShiftByMargin(zc, coneBlock(bs, lambda), std::max(kTinyMultiplier, mu));
  }
}

// The cap is applied after the floor, so a floor above 1e10 would still give 1e10.
double clampIneqMultipliers(ZV_context *zc, double *lambda, double floor) {
  forEachIneqPair(zc->barrierState, [&](int32_t row, int32_t) {
    lambda[row] = std::min(kIneqMultiplierCap, std::max(floor, lambda[row]));
  });
  return floor;
}

void blendWithBarrierMultipliers(ZV_context *zc, double mu, double tau, const double *x, const double *in,
                                 double *out, int flag) {
  const BarrierState *bs = zc->barrierState;
  const double e = flag != 0 ? tau : 1.0;
  double alpha = 1.0;
  forEachIneqPair(bs, [&](int32_t row, int32_t slack) {
    const double p = mu / x[slack];
    // Solves p + alpha (in - p) = (1 - e) p for alpha. With p = 0.2, in = -0.2 and e = 1, alpha is
    // 0.5 and the result 0; with e = 0.9, alpha is 0.45 and the result 0.02. One alpha serves all
    // pairs, so the search must end before any row is written: repairFreshMultipliers passes the
    // same array as in and out.
    if (in[row] < p) alpha = std::min(alpha, -e * p / (in[row] - p));
  });
  alpha = std::max(0.0, alpha);
  std::copy(in, in + bs->numDual, out);
  const double floor = flag != 0 ? DBL_EPSILON : 0.0;
  forEachIneqPair(bs, [&](int32_t row, int32_t slack) {
    const double p = mu / x[slack];
    // At alpha = 1 the copied value stays as it is, without the rounding of the formula. The floor
    // then catches a limiting row that rounding left just below it.
    if (alpha < 1.0) out[row] = p + alpha * (in[row] - p);
    out[row] = std::max(floor, out[row]);
  });
  if (bs->cones.numCones > 0) SOConeShiftByMargin(zc, coneBlock(bs, out), std::max(mu, floor));
}

void barrierResidual(ZV_context *zc, const double *lambda, double *r) {
  const BarrierState *bs = zc->barrierState;
  std::copy(bs->objGrad, bs->objGrad + bs->numPrimal, r);
  // The Jacobian is stored as (row, column, value) triplets, so the product needs no ordering of
  // the entries, and repeated positions add up.
  for (int64_t k = 0; k < bs->jacNnz; ++k) r[bs->jacCol[k]] -= bs->jacValues[k] * lambda[bs->jacRow[k]];
}

double barrierComplementarityError(ZV_context *zc, const double *x, const double *lambda, const double *r,
                                   double mu) {
  const BarrierState *bs = zc->barrierState;
  if (bs->numIneqRows + bs->numBoundRows == 0 && bs->cones.numCones == 0) return 0.0;
  double resid = 0.0, excess = 0.0;
  forEachIneqPair(bs, [&](int32_t row, int32_t slack) {
    const double s = x[slack], l = lambda[row];
    resid = std::max(resid, std::fabs(r[slack]));
    // Taking the minimum lets a tiny slack excuse a large multiplier. For s = 1e-6, l = 5e4 and mu
    // = 1e-8 the product is 0.05, but the pair counts only 9.9e-7.
    excess = std::max(excess, std::min({s * l, s, l}) - mu);
  });
  // While mu is above 0.001 only the slack residual counts; below that the milder of the two
  // measures is enough. Cone errors can then only raise the result.
  double err = mu > kSmallMu ? resid : std::min(resid, excess);
  coneComplementarityError(zc, lambda, x, &err, mu);
  return err;
}

void coneComplementarityError(ZV_context *zc, const double *lambda, const double *x, double *err, double mu) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  if (cd.numCones == 0) return;
  const int32_t first = bs->numEqRows + bs->numIneqRows;
  const double *z = lambda + first, *s = x + bs->numVars + bs->numIneqRows;
  for (int32_t k = 0; k < cd.numCones; ++k) {
    double dot = 0.0;
    for (int32_t r = cd.coneStart[k]; r < cd.coneStart[k + 1]; ++r) dot += s[r] * z[r];
    *err = std::max(*err, std::fabs(dot - mu));
  }
}

void correctBoundRows(ZV_context *zc, double *lambda, double *r, BoundCorrectionRule rule) {
  const BarrierState *bs = zc->barrierState;
  const double mu = bs->mu;
  const bool firstIter = zc->nIters == 0;
  const int32_t row0 = boundRowBegin(bs), slack0 = boundSlackBegin(bs);
  // Upper-type rows go first. Since r is updated at once, the lower row of a variable with two
  // bounds sees only the residual its upper row left.
  for (int pass = 1; pass >= 0; --pass) {
    for (int32_t j = 0; j < bs->numBoundRows; ++j) {
      const int32_t row = row0 + j;
      if ((bs->rowUpperSide[row] != 0 ? 1 : 0) != pass) continue;
      const int32_t var = bs->boundVar[j];
      const double s = bs->x[slack0 + j], old = lambda[row], p = mu / s;
      // An upper row enters J with -1 and a lower row with +1, hence the two signs. For an upper
      // row with old = 0.1 and r[var] = -0.3, c is 0.4. If mu = 0.1 and s = 0.5, then p = 0.2: the
      // iteration rule stops at 0.2 and leaves r[var] = -0.2, while the check rule takes 0.5 / 1.5
      // = 0.333.
      const double c = pass == 1 ? old - r[var] : old + r[var];
      double next = old;
      if (rule == BOUND_CORRECTION_CHECK) {
        if (c > old && c < p) next = c;
        else if (c > old && (c + mu) / (s + 1.0) > old) next = (c + mu) / (s + 1.0);
      } else if (firstIter) {
        next = std::max(old, std::min(c, kFirstIterGrowth * p));
      } else if (c > old && c > kTinyMultiplier) {
        if (c < p) next = c;
        else if (p > old) next = p;
      }
      // No branch lowers a multiplier, so a difference here is always an increase.
      if (next == old) continue;
      lambda[row] = next;
      r[var] -= boundSign(bs, j) * (next - old);
      // Keeps the slack entry in step with the new multiplier, because barrierComplementarityError
      // reads it from r afterwards.
      r[slack0 + j] = next * s - mu;
    }
  }
}

// The residual has to be built first, as correctBoundRows both reads and updates it. Without bound
// rows r is left unwritten.
double correctBoundMultipliers(ZV_context *zc, double *lambda, double *r) {
  const BarrierState *bs = zc->barrierState;
  if (bs->numBoundRows == 0) return 0.0;
  barrierResidual(zc, lambda, r);
  correctBoundRows(zc, lambda, r, BOUND_CORRECTION_ITERATION);
  return barrierComplementarityError(zc, bs->x, lambda, r, bs->mu);
}

double maxNegIneqMultiplier(const ZV_context *zc, const double *lambda) {
  double worst = 0.0;
  forEachIneqPair(zc->barrierState, [&](int32_t row, int32_t) { worst = std::max(worst, -lambda[row]); });
  return worst;
}

// Unlike the inequality measures, this one runs over every dual row, including equality,
// fixed-variable and cone rows.
double maxAbsMultiplier(const ZV_context *zc, const double *lambda) {
  const BarrierState *bs = zc->barrierState;
  double big = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) big = std::max(big, std::fabs(lambda[i]));
  return big;
}

double minIneqMultiplier(const ZV_context *zc, const double *lambda) {
  const BarrierState *bs = zc->barrierState;
  if (bs->numDual == 0) return 0.0;
  double low = kNoIneqMultiplier;
  forEachIneqPair(bs, [&](int32_t row, int32_t) { low = std::min(low, lambda[row]); });
  return low;
}

void cutLargeIneqMultipliers(ZV_context *zc, double *y) {
  const BarrierState *bs = zc->barrierState;
  forEachIneqPair(bs, [&](int32_t row, int32_t slack) {
    const double s = bs->x[slack];
    // The cap binds for large y: s = 1e-3 and y = 1e20 give 1e19. The floor acts when s exceeds v:
    // s = 2 and y = -1 give 1.5e-16, so a negative value turns slightly positive.
    const double v = std::min(std::max(1.0, kProductCap / s), y[row]);
    y[row] = s > v ? std::max({kTinyValue, std::min(1.0, kProductFloor / s), v}) : v;
  });
}

// Blending moves all inequality multipliers by a common alpha, while zeroing touches just the
// negative ones. Flag 0 lets the blend bring the worst multiplier down to exactly mu/s times zero.
void repairFreshMultipliers(ZV_context *zc, double mu, double tau, double *y) {
  if (maxNegIneqMultiplier(zc, y) >= kBlendThreshold) {
    blendWithBarrierMultipliers(zc, mu, tau, zc->barrierState->x, y, y, 0);
  } else {
    replaceNegByZero(zc, y);
  }
}
