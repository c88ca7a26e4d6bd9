/*
 * Measures how far a point and its multipliers are from first-order optimality, and fits the step
 * of a line search. In lagrangianGradient the order counts: the gradient is summed, the cone terms
 * are taken off, the bound multipliers are corrected in place, and complementarityErrorOf runs
 * last on the corrected values. Results go into the caller's arrays, and nothing is kept between
 * calls.
 */
#include "solve/optimality.h"

#include "interior/state/barrier_state.h"
#include "zorvan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance of v to the finite bound its multiplier belongs to; infinity
// without one. With both bounds finite the sign tells the side (sigma
// lambda < 0 the lower bound, > 0 the upper one; sigma -1 when the
// multipliers are those of a maximisation), so that a multiplier of one
// bound is not taken as complementary at the other; a zero multiplier
// takes the nearer bound.
double boundDistance(double range, double v, double lo, double up, double signedLambda) {
  const bool hasLo = lo > -range, hasUp = up < range;
  // With lo = 0, up = 10, v = 1 and signedLambda = 2 the distance is 9, to the upper bound,
  // although the lower one is nearer.
  if (hasLo && hasUp && signedLambda != 0.0) return signedLambda < 0.0 ? std::fabs(v - lo) : std::fabs(up - v);
  double d = kInf;
  if (hasLo) d = std::fabs(v - lo);
  if (hasUp) d = std::min(d, std::fabs(up - v));
  return d;
}

double itemComplementarity(double range, double v, double lo, double up, double lambda, double sigma) {
  const double d = boundDistance(range, v, lo, up, sigma * lambda);
  // Must come before the product: with a zero multiplier, 0 times infinity would be NaN.
  if (d == kInf) return 0.0;
  const double a = std::fabs(lambda);
  // The minimum keeps a huge multiplier from inflating a tiny gap: a = 1e6 and d = 1e-8 give 1e-8,
  // not the product 1e-2.
  return std::min({a * d, d, a});
}

double projected(int32_t kind, double lambda, double v, double lo, double up) {
  switch (kind) {
    case 0: return 0.0;
    case 1: return std::min(lambda, 0.0);
    case 2: return std::max(lambda, 0.0);
    case 3: return std::fabs(up - v) >= std::fabs(v - lo) ? std::min(lambda, 0.0) : std::max(lambda, 0.0);
    default: return lambda;
  }
}

// The bound multiplier of a variable at one bound moved towards -g.
// sigma: -1 at a lower bound, +1 at an upper bound (reversed when maximising).
double correctedMultiplier(double g, double lambda, double delta, double sigma) {
  // With this sign -g is a multiplier the bound allows, so moving lambda to it cancels the
  // gradient. A multiplier below delta, the distance to the bound, and no larger than |g| stays as
  // it is.
  if (sigma * g <= 0.0) {
    const double a = std::fabs(lambda);
    if (a > std::fabs(g)) return -g;
    if (a >= delta) {
      if (a * delta >= delta) return -g;
      // For g = 0.5, lambda = -0.2, delta = 0.1 and sigma = -1, |lambda + g| = 0.3 exceeds 0.02,
      // so the result is -0.5 / 1.1, about -0.455, and a residual of about 0.045 remains.
      if (std::fabs(lambda + g) > a * delta) return -g / (delta + 1.0);
    }
    return lambda;
  }
  // Here -g has the sign the bound forbids, and a lambda of the allowed sign would add to g, so it
  // goes to zero: at a lower bound when minimising, g = -2 and lambda = -1 leave 2 instead of 3.
  return sigma * lambda > 0.0 ? 0.0 : lambda;
}

}  // namespace

double complementarityErrorOf(const ZV_context *zc, int32_t m, const int32_t *conKinds, const double *cLo,
                              const double *cUp, const double *c, int32_t n, const int32_t *varKinds,
                              const double *lo, const double *up, const double *x, const double *lambda,
                              double sigma) {
  const double range = zc->options.bndrange;
  double worst = 0.0;
  for (int32_t i = 0; i < m; ++i) {
    if (conKinds[i] == 4 || conKinds[i] == 5) continue;
    worst = std::max(worst, itemComplementarity(range, c[i], cLo[i], cUp[i], lambda[i], sigma));
  }
  for (int32_t j = 0; j < n; ++j) {
    if (varKinds[j] == 4) continue;
    worst = std::max(worst, itemComplementarity(range, x[j], lo[j], up[j], lambda[m + j], sigma));
  }
  return worst;
}

double complementarityError(ZV_context *zc) {
  return complementarityErrorOf(zc, zc->app_m, zc->app_cBoundKind, zc->app_cLoBnds, zc->app_cUpBnds, zc->app_c,
                                zc->app_n, zc->app_xBoundKind, zc->app_xLoBnds, zc->app_xUpBnds, zc->app_x,
                                zc->app_l, zc->objGoal == 1 ? -1.0 : 1.0);
}

void projectMultiplierSigns(ZV_context *, int32_t m, const int32_t *conKinds, const double *cLo, const double *cUp,
                            const double *c, int32_t n, const int32_t *varKinds, const double *lo,
                            const double *up, const double *x, double *lambda) {
  for (int32_t i = 0; i < m; ++i) lambda[i] = projected(conKinds[i], lambda[i], c[i], cLo[i], cUp[i]);
  for (int32_t j = 0; j < n; ++j) lambda[m + j] = projected(varKinds[j], lambda[m + j], x[j], lo[j], up[j]);
}

double lagrangianGradientNorm(int32_t n, int32_t m, int64_t nnzJ, const int32_t *jacCons, const int32_t *jacVars,
                              const double *jac, const double *grad, const double *lambda, double *out) {
  if (n < 1) return 0.0;
  std::copy(grad, grad + n, out);
  for (int64_t k = 0; k < nnzJ; ++k) out[jacVars[k]] += jac[k] * lambda[jacCons[k]];
  double norm = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    out[j] += lambda[m + j];
    norm = std::max(norm, std::fabs(out[j]));
  }
  return norm;
}

namespace {

// The cone rows enter through their maps: out_j -= a lambda[n + m + row]
// for each entry (variable j < n, coefficient a) of the cone map under the
// direct algorithm, or of the reformulation map under either barrier algorithm.
void subtractMapTerms(int32_t n, int32_t m, int64_t count, const int32_t *vars, const int32_t *rows,
                      const double *coefs, const double *lambda, double *out) {
  for (int64_t e = 0; e < count; ++e) {
    // out has n places, so entries of later variables must be skipped.
    if (vars[e] < n) out[vars[e]] -= coefs[e] * lambda[n + m + rows[e]];
  }
}

void subtractConeTerms(const ZV_context *zc, int32_t n, int32_t m, const double *lambda, double *out) {
  const BarrierState *bs = zc->barrierState;
  if (bs == nullptr) return;
  const ConeData &cd = bs->cones;
  const int32_t alg = zc->resolvedAlgorithm;
  if (alg == ZV_ALG_BAR_DIRECT && cd.numCones > 0) {
    subtractMapTerms(n, m, cd.coneNnz, cd.mapVar, cd.mapRow, cd.mapCoef, lambda, out);
  }
  if ((alg == ZV_ALG_BAR_DIRECT || alg == ZV_ALG_BAR_CG) && cd.numReformulated > 0) {
    subtractMapTerms(n, m, cd.reformNnz, cd.reformVar, cd.reformRow, cd.reformCoef, lambda, out);
  }
}

}  // namespace

double lagrangianGradient(ZV_context *zc, int maximise, int32_t n, int32_t m, int64_t nnzJ, double *lambda,
                          const double *jac, const int32_t *jacVars, const int32_t *jacCons, const double *grad,
                          const int32_t *conType, const double *cLo, const double *cUp, const int32_t *varKinds,
                          const double *lo, const double *up, const double *x, const double *c, double *out,
                          double *norm, double *compErr) {
  std::copy(grad, grad + n, out);
  for (int64_t k = 0; k < nnzJ; ++k) {
    const int32_t i = jacCons[k];
    if (conType[i] == 5 || conType[i] == 6) continue;
    out[jacVars[k]] += lambda[i] * jac[k];
  }
  subtractConeTerms(zc, n, m, lambda, out);
  const double goal = maximise != 0 ? -1.0 : 1.0;
  double largest = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    const double g = out[j];
    // A reference, so the correction lands in the caller's lambda, where complementarityErrorOf
    // reads it below.
    double &l = lambda[m + j];
    const double toLo = std::fabs(x[j] - lo[j]), toUp = std::fabs(up[j] - x[j]);
    // With two bounds, nearness and sign must point to the same side. For lo = 0, up = 10 and x =
    // 1, l = -0.5 is corrected and l = 0.5 is left alone, as is a variable exactly midway.
    const bool atLower = varKinds[j] == 1 || (varKinds[j] == 3 && toUp > toLo && l <= 0.0);
    const bool atUpper = varKinds[j] == 2 || (varKinds[j] == 3 && toLo > toUp && l >= 0.0);
    if (atLower) l = correctedMultiplier(g, l, toLo, -goal);
    if (atUpper) l = correctedMultiplier(g, l, toUp, goal);
    out[j] = g + l;
    largest = std::max(largest, std::fabs(out[j]));
  }
  const double comp = complementarityErrorOf(zc, m, conType, cLo, cUp, c, n, varKinds, lo, up, x, lambda, goal);
  if (norm != nullptr) *norm = largest;
  if (compErr != nullptr) *compErr = comp;
  return std::max(largest, comp);
}

double cubicInterpolationStep(double g0, double f0, double f1, double a1, double f2, double a2) {
  const double fallback = 0.5 * a1;
  const double den = (a1 - a2) * a1 * a1 * a2 * a2;
  // Zero when the two trial steps coincide or one of them is 0, where the fit has no unique
  // solution.
  if (den == 0.0) return fallback;
  // With phi(a) = A a^3 + B a^2 + g0 a + f0, r1 and r2 are the cubic and square parts at a1 and
  // a2. For g0 = -1, f0 = 0, f1 = 0 at a1 = 1 and f2 = 6 at a2 = 2, A = 1, B = 0 and the step is 1
  // / sqrt(3), about 0.577.
  const double r1 = f1 - f0 - a1 * g0, r2 = f2 - f0 - a2 * g0;
  const double A = (a2 * a2 * r1 - a1 * a1 * r2) / den;
  const double B = (a1 * a1 * a1 * r2 - a2 * a2 * a2 * r1) / den;
  const double D = B * B - 3.0 * A * g0;
  double alpha = 0.0;
  if (A != 0.0) {
    // This root of the derivative has second derivative 2 sqrt(D), so it is the minimum and not
    // the maximum for either sign of A. A negative D means no stationary point; alpha stays 0 and
    // the last test picks the fallback.
    if (D >= 0.0) alpha = (std::sqrt(D) - B) / (3.0 * A);
  } else if (B > 0.0) {
    alpha = -g0 / (2.0 * B);  // the fit is a parabola: its minimiser
  }
  return alpha > 0.0 && alpha >= 0.01 * a1 && alpha <= 0.9 * a1 ? alpha : fallback;
}
