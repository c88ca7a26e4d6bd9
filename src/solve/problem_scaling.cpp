// The transforms into the scaled space and back.
#include "solve/problem_scaling.h"

#include <cmath>

#include "zorvan.h"

namespace {

// Moves the presolved problem into scaled space and brings the point and multipliers back. Each
// evaluation entry point first makes sure the factors exist and the bounds are scaled, then scales
// the results just evaluated, and last the multipliers and the point. unscaleIterate undoes that
// last step for code that needs unscaled values. The shared state is transformState: its factor
// bit keeps the bounds from being scaled twice, and its point and multiplier bits tell clone runs
// what is still to be undone. With scaling off, the entry points leave everything as it is.
constexpr double kEps = 0x1p-52;

bool scalingOff(const ZV_context *zc) { return zc->options.scale == ZV_SCALE_NEVER; }
bool objectiveFactorMatters(double s0) { return std::fabs(s0 - 1.0) >= kEps; }

void setBits(int32_t *state, int32_t bits) {
  if (state != nullptr) *state |= bits;
}
void clearBits(int32_t *state, int32_t bits) {
  if (state != nullptr) *state &= ~bits;
}

// The comparison is strict, so a bound exactly at minus the range already counts as infinite and
// is never shifted or scaled.
bool finiteLower(double v, double range) { return v > -range; }
bool finiteUpper(double v, double range) { return v < range; }

// A finite bound loses the shift, then (still finite) is divided by the factor.
void scaleBound(double *b, bool lower, double d, double t, bool hasD, bool hasT, double range) {
  // With t = 4 and d = 2 a bound of 10 becomes (10 - 4) / 2 = 3. The second finite test matters
  // when the shift pushes a bound past the range: dividing it then could turn an infinite bound
  // back into a finite one. Lower and upper keep their places, so d has to be positive.
  auto finite = [&](double v) { return lower ? finiteLower(v, range) : finiteUpper(v, range); };
  if (!finite(*b)) return;
  if (hasT) *b -= t;
  if (hasD && finite(*b)) *b /= d;
}

// The multiplier transform of both directions: toScaled multiplies the
// constraint multipliers by s_0 / s_i and the bound multipliers by s_0 d_j.
void transformMultipliers(const double *factors, const double *d, int32_t m, int32_t n, double *lambda,
                          bool toScaled) {
  // With s_i = 4 and s_0 = 2 a constraint multiplier of 6 becomes 6 / 4 * 2 = 3, and the way back
  // gives 3 * 4 / 2 = 6.
  if (factors != nullptr) {
    for (int32_t i = 0; i < m; ++i) lambda[i] = toScaled ? lambda[i] / factors[i] : lambda[i] * factors[i];
  }
  if (d != nullptr) {
    for (int32_t j = 0; j < n; ++j) lambda[m + j] = toScaled ? lambda[m + j] * d[j] : lambda[m + j] / d[j];
  }
  // Entry m of factors is s_0. Both directions use the same test, so a product skipped on the way
  // in is skipped on the way out too.
  if (factors == nullptr || !objectiveFactorMatters(factors[m])) return;
  const double s0 = factors[m];
  const int64_t count = static_cast<int64_t>(m) + n;
  for (int64_t k = 0; k < count; ++k) lambda[k] = toScaled ? lambda[k] * s0 : lambda[k] / s0;
}

// Clones of the multistart, multi-algorithm, tuner and older multistart runs
// unscale only what the state word marks as scaled.
bool followsState(const ZV_context *zc, const int32_t *state) {
  return state != nullptr && (zc->isMultistartRun != 0 || zc->isMultiAlgRun != 0 || zc->isTunerRun != 0 ||
                              zc->isOldMultistartRun != 0);
}

bool hessianPending(const ZV_context *zc) {
  return (zc->resolvedHessopt == ZV_HESSOPT_EXACT || zc->resolvedHessopt == HESSOPT_GAUSS_NEWTON) &&
         (zc->solveState == EVALH || zc->solveState == EVALH_NO_F);
}
bool productPending(const ZV_context *zc) {
  return zc->resolvedHessopt == ZV_HESSOPT_PRODUCT && (zc->solveState == EVALHV || zc->solveState == EVALHV_NO_F);
}

// The residual Jacobian only matters to a Gauss-Newton least-squares solve. With eval_fcga set it
// counts as due in whatever state the solve is.
bool residualJacobianDue(const ZV_context *zc) {
  return zc->leastSquares != 0 && zc->resolvedHessopt == HESSOPT_GAUSS_NEWTON &&
         (zc->solveState == EVALGA || zc->solveState == SOLVE_STATE_REENTER || zc->options.eval_fcga != 0);
}

// Step one of every evaluation routine: factors and bounds once per solve.
void ensureFactors(ZV_context *zc, const EvalArrays &alg) {
  // Must run before the routine scales its own results, because the factors are computed from the
  // Jacobian and gradient passed in alg.
  if ((zc->transformState & TRANSFORM_FACTORS) != 0) return;
  scaleProblemBounds(zc, &zc->transformState, zc->scaleFactors, zc->pre_m, zc->pre_n, zc->pre_cLoBnds,
                     zc->pre_cUpBnds, zc->pre_nnzJ, alg.jac, zc->pre_jacIndexCons, alg.objGrad);
}

// The last steps of every evaluation routine: multipliers and point scaled.
void rescaleIterate(ZV_context *zc, const EvalArrays &alg) {
  scaleMultipliers(zc, &zc->transformState, zc->scaleFactors, zc->pre_varScaleFactors, zc->pre_m, zc->pre_n,
                   alg.lambda);
  scaleVariables(zc, &zc->transformState, zc->pre_n, zc->pre_varScaleFactors, zc->pre_varScaleShifts, alg.x);
}

}  // namespace

int scaleProblemBounds(ZV_context *zc, int32_t *state, double *factors, int32_t m, int32_t n, double *cLo,
                       double *cUp, int64_t nnzJ, const double *jac, const int32_t *jacCons, const double *objGrad) {
  if (state != nullptr && (*state & TRANSFORM_FACTORS) != 0) return 0;
  if (scalingOff(zc) || factors == nullptr) return 0;
  // Comes before any use of the variable factors: this call may create pre_varScaleFactors, which
  // is read from the context again below.
  computeScaleFactors(zc, factors, m, nnzJ, jac, jacCons, zc->objScaleFactor, n, objGrad, zc->pre_cScaleFactors);
  const double range = zc->options.bndrange;
  for (int32_t i = 0; i < m; ++i) {
    // A side of 8 with s_i = 0.5 becomes 4, while an infinite side stays as it is, so that a small
    // factor cannot make it look finite.
    if (finiteLower(cLo[i], range)) cLo[i] *= factors[i];
    if (finiteUpper(cUp[i], range)) cUp[i] *= factors[i];
  }
  // Passes no state because the bits for the factors and both kinds of bounds are set together
  // just below.
  scaleVariableBounds(zc, nullptr, n, zc->pre_varScaleFactors, zc->pre_varScaleShifts, zc->pre_xLoBnds,
                      zc->pre_xUpBnds);
  setBits(state, TRANSFORM_FACTORS | TRANSFORM_VAR_BOUNDS | TRANSFORM_CON_BOUNDS);
  return 1;
}

void scaleFunctionValues(ZV_context * /*zc*/, int32_t *state, const double *factors, int32_t m, double *obj,
                         double *c) {
  *obj *= factors[m];
  // Applies the factors without a null test, so factors must hold m + 1 entries here.
  for (int32_t i = 0; i < m; ++i) c[i] *= factors[i];
  setBits(state, TRANSFORM_OBJECTIVE | TRANSFORM_CONSTRAINTS);
}

void scaleDerivatives(ZV_context * /*zc*/, int32_t *state, const double *d, const double * /*t*/,
                      const double *factors, int64_t nnzJ, double *jac, const int32_t *jacVars,
                      const int32_t *jacCons, int32_t n, double *objGrad, int32_t m) {
  // The gradient is dense, one entry per variable. An entry of 3 with d_j = 2 and s_0 = 0.5 stays
  // 3 * 2 * 0.5 = 3. The shift plays no part, since x = d z + t has derivative d.
  for (int32_t j = 0; j < n; ++j) {
    if (d != nullptr) objGrad[j] *= d[j];
    if (factors != nullptr) objGrad[j] *= factors[m];
  }
  for (int64_t k = 0; k < nnzJ; ++k) {
    if (d != nullptr) jac[k] *= d[jacVars[k]];
    if (factors != nullptr) jac[k] *= factors[jacCons[k]];
  }
  setBits(state, TRANSFORM_DERIVATIVES);
}

void scaleMultipliers(ZV_context * /*zc*/, int32_t *state, const double *factors, const double *d, int32_t m,
                      int32_t n, double *lambda) {
  transformMultipliers(factors, d, m, n, lambda, true);
  setBits(state, TRANSFORM_MULTIPLIERS);
}

void scaleResiduals(ZV_context *zc, int32_t *state, const double *d, int64_t count, const int64_t *vars,
                    double *values) {
  if (values == nullptr || zc->leastSquares == 0) return;
  // Only the variable factor applies; residuals have no row factor and s_0 is not used here.
  if (d != nullptr) {
    for (int64_t k = 0; k < count; ++k) values[k] *= d[vars[k]];
  }
  setBits(state, TRANSFORM_RESIDUAL_JACOBIAN);
}

void scaleVariableBounds(ZV_context *zc, int32_t *state, int32_t n, const double *d, const double *t, double *lo,
                         double *up) {
  const double range = zc->options.bndrange;
  for (int32_t j = 0; j < n; ++j) {
    const double dj = d != nullptr ? d[j] : 1.0, tj = t != nullptr ? t[j] : 0.0;
    scaleBound(&lo[j], true, dj, tj, d != nullptr, t != nullptr, range);
    scaleBound(&up[j], false, dj, tj, d != nullptr, t != nullptr, range);
  }
  setBits(state, TRANSFORM_VAR_BOUNDS);
}

void scaleVariables(ZV_context * /*zc*/, int32_t *state, int32_t n, const double *d, const double *t, double *x) {
  // Does not look at the state, so x must be unscaled on entry. With t = 4 and d = 2, 10 becomes
  // 3; a second call would give -0.5.
  for (int32_t j = 0; j < n; ++j) {
    if (t != nullptr) x[j] -= t[j];
    if (d != nullptr) x[j] /= d[j];
  }
  setBits(state, TRANSFORM_POINT);
}

void unscaleVariables(ZV_context *zc, int32_t *state, int32_t n, const double *d, const double *t, double *x) {
  if (followsState(zc, state) && (*state & TRANSFORM_POINT) == 0) return;
  // Undoes scaleVariables in reverse order: 3 * 2 + 4 = 10, whereas adding the shift first would
  // give 14.
  for (int32_t j = 0; j < n; ++j) {
    if (d != nullptr) x[j] *= d[j];
    if (t != nullptr) x[j] += t[j];
  }
  clearBits(state, TRANSFORM_POINT);
}

void scaleHessianValues(ZV_context * /*zc*/, int32_t *state, const double *d, int32_t m, const double *factors,
                        int64_t nnzH, double *hess, const int32_t *vars1, const int32_t *vars2) {
  if (nnzH == 0) return;
  const bool withS0 = factors != nullptr && objectiveFactorMatters(factors[m]);
  // An entry of 3 with factors 2 and 5 and s_0 = 0.5 becomes 15. No s_i appears, because s_i c_i
  // times a multiplier scaled by s_0 / s_i leaves only s_0.
  for (int64_t k = 0; k < nnzH; ++k) {
    if (d != nullptr) hess[k] *= d[vars1[k]] * d[vars2[k]];
    if (withS0) hess[k] *= factors[m];
  }
  setBits(state, TRANSFORM_HESSIAN);
}

void scaleFCEval(ZV_context *zc, const EvalArrays &alg) {
  if (scalingOff(zc)) return;
  ensureFactors(zc, alg);
  scaleFunctionValues(zc, &zc->transformState, zc->scaleFactors, zc->pre_m, alg.obj, alg.c);
  rescaleIterate(zc, alg);
}

void scaleGAEval(ZV_context *zc, const EvalArrays &alg) {
  if (scalingOff(zc)) return;
  ensureFactors(zc, alg);
  scaleDerivatives(zc, &zc->transformState, zc->pre_varScaleFactors, zc->pre_varScaleShifts, zc->scaleFactors,
                   zc->pre_nnzJ, alg.jac, zc->pre_jacIndexVars, zc->pre_jacIndexCons, zc->pre_n, alg.objGrad,
                   zc->pre_m);
  if (residualJacobianDue(zc)) {
    scaleResiduals(zc, &zc->transformState, zc->pre_varScaleFactors, zc->pre_rsd_nnzJ, zc->pre_rsdJacIndexVars,
                   zc->pre_rsdJac);
  }
  rescaleIterate(zc, alg);
}

void scaleHessianEval(ZV_context *zc, const EvalArrays &alg) {
  if (scalingOff(zc)) return;
  ensureFactors(zc, alg);
  const double *factors = zc->scaleFactors;
  // Read after ensureFactors, which may have just created the variable factors.
  const double *d = zc->pre_varScaleFactors;
  if (hessianPending(zc) && zc->pre_nnzH != 0) {
    scaleHessianValues(zc, &zc->transformState, d, zc->pre_m, factors, zc->pre_nnzH, alg.hess,
                       zc->pre_hessIndexVars1, zc->pre_hessIndexVars2);
  } else if (productPending(zc)) {
    // The host multiplied H by D v (unscaleSolution); the scaled product is s_0 D H D v.
    const bool withS0 = factors != nullptr && objectiveFactorMatters(factors[zc->pre_m]);
    for (int32_t j = 0; j < zc->pre_n; ++j) {
      if (d != nullptr) alg.hessVec[j] *= d[j];
      if (withS0) alg.hessVec[j] *= factors[zc->pre_m];
    }
    zc->transformState |= TRANSFORM_HESSIAN_VECTOR;
  }
  rescaleIterate(zc, alg);
}

void unscaleIterate(ZV_context *zc, int32_t *state, const double *factors, int32_t m, int32_t n, double *x,
                    double *lambda) {
  if (scalingOff(zc)) return;
  const bool selective = followsState(zc, state);
  if (!selective || (*state & TRANSFORM_POINT) != 0) {
    // Passing no state makes unscaleVariables act unconditionally, as the decision was taken here.
    // Point and multipliers are decided separately: a clone with only the point bit set keeps its
    // multipliers untouched.
    unscaleVariables(zc, nullptr, n, zc->pre_varScaleFactors, zc->pre_varScaleShifts, x);
  }
  if (!selective || (*state & TRANSFORM_MULTIPLIERS) != 0) {
    transformMultipliers(factors, zc->pre_varScaleFactors, m, n, lambda, false);
  }
  clearBits(state, TRANSFORM_POINT | TRANSFORM_MULTIPLIERS);
}
