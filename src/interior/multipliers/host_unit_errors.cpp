/*
 * Undoes the scaling of the presolved problem and measures optimality on the result. Each public
 * routine first asks factorsInForce which factors apply; an absent array acts as factor 1 or shift
 * 0. hostUnitErrors rebuilds the point, bounds, constraints, derivatives and multipliers in local
 * vectors, then passes them to lagrangianGradient, which delivers both errors. All parts must be
 * converted with the same factors, or the terms of the Lagrangian gradient no longer match.
 */
#include "interior/multipliers/host_unit_errors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "interior/state/barrier_state.h"
#include "solve/optimality.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

using Vec = std::vector<double>;

// The factors in force: s (pre_m rows, then the objective at pre_m), or
// none; d and t of the variables, or none.
struct Factors {
  const double *s = nullptr;
  const double *d = nullptr;
  const double *t = nullptr;
  double rowFactor(int32_t i) const { return s != nullptr ? s[i] : 1.0; }
  double varFactor(int32_t j) const { return d != nullptr ? d[j] : 1.0; }
  double varShift(int32_t j) const { return t != nullptr ? t[j] : 0.0; }
};

Factors factorsInForce(const ZV_context *zc) {
  Factors f;
  if (zc->options.scale == ZV_SCALE_NEVER) return f;
  f.s = zc->scaleFactors;
  // Variable factors count only once the bound transformation is flagged in the state; until then
  // x is taken as unscaled.
  if ((zc->transformState & TRANSFORM_VAR_BOUNDS) != 0) {
    f.d = zc->pre_varScaleFactors;
    f.t = zc->pre_varScaleShifts;
  }
  return f;
}

// A bound or constraint side back in host units, infinite ones kept.
double unscaledSide(double v, double range, double factor, double shift) {
  // Scaling an infinite side could make it look finite: with range 1e20 and factor 0.5 it would
  // become 5e19.
  if (v <= -range || v >= range) return v;
  return v * factor + shift;
}

}  // namespace

bool hostUnitsDiffer(ZV_context *zc) {
  const Factors f = factorsInForce(zc);
  if (f.d != nullptr || f.t != nullptr) return true;
  if (f.s == nullptr) return false;
  // The bound is inclusive because the objective's factor sits at index pre_m.
  for (int32_t i = 0; i <= zc->pre_m; ++i) {
    if (f.s[i] != 1.0) return true;
  }
  return false;
}

void hostUnitErrors(ZV_context *zc, const double *objGrad, const double *lambda, double *stat, double *comp) {
  const Factors f = factorsInForce(zc);
  const int32_t n = zc->pre_n, m = zc->pre_m;
  const double s0 = f.rowFactor(m), range = zc->options.bndrange;
  const double *x = zc->barrierState->x;
  Vec hostX(static_cast<size_t>(std::max(n, 1))), lo(hostX.size()), up(hostX.size()), grad(hostX.size());
  Vec c(static_cast<size_t>(std::max(m, 1))), cLo(c.size()), cUp(c.size());
  Vec hostLambda(lambda, lambda + m + n), jac(static_cast<size_t>(std::max<int64_t>(zc->pre_nnzJ, 1)));
  for (int32_t j = 0; j < n; ++j) {
    const double dj = f.varFactor(j), tj = f.varShift(j);
    hostX[j] = x[j] * dj + tj;
    lo[j] = unscaledSide(zc->pre_xLoBnds[j], range, dj, tj);
    up[j] = unscaledSide(zc->pre_xUpBnds[j], range, dj, tj);
    // The scaled gradient is s0 * dj times the host's, by the chain rule on x = d * scaled + t.
    // For s0 = 2, dj = 4 and a scaled entry of 8 the host entry is 1.
    grad[j] = objGrad[j] / (s0 * dj);
    hostLambda[m + j] /= s0 * dj;
  }
  for (int32_t i = 0; i < m; ++i) {
    const double si = f.rowFactor(i);
    c[i] = zc->pre_c[i] / si;
    cLo[i] = unscaledSide(zc->pre_cLoBnds[i], range, 1.0 / si, 0.0);
    cUp[i] = unscaledSide(zc->pre_cUpBnds[i], range, 1.0 / si, 0.0);
    // Scaled rows carry si and the objective s0, so a multiplier of 3 with si = 4 and s0 = 2
    // becomes 6.
    hostLambda[i] *= si / s0;
  }
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    jac[k] = zc->pre_jac[k] / (f.rowFactor(zc->pre_jacIndexCons[k]) * f.varFactor(zc->pre_jacIndexVars[k]));
  }
  Vec lagGrad(hostX.size(), 0.0);
  lagrangianGradient(zc, 0, n, m, zc->pre_nnzJ, hostLambda.data(), jac.data(), zc->pre_jacIndexVars,
                     zc->pre_jacIndexCons, grad.data(), zc->conType, cLo.data(), cUp.data(), zc->pre_xBoundKind,
                     lo.data(), up.data(), hostX.data(), c.data(), lagGrad.data(), stat, comp);
}

double hostGradientNorm(ZV_context *zc, const double *objGrad) {
  const Factors f = factorsInForce(zc);
  const double s0 = f.rowFactor(zc->pre_m);
  double largest = 0.0;
  for (int32_t j = 0; j < zc->pre_n; ++j) largest = std::max(largest, std::fabs(objGrad[j] / (s0 * f.varFactor(j))));
  return largest;
}
