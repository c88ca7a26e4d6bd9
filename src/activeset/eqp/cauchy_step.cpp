// The Cauchy step: the share alpha of the LP step that the quadratic penalty
// model accepts, found by backtracking from the LP step's scale in the trust
// region (no search in an SQP iteration or on the first parametric LP).
// Outcome 0, or 1 when a Hessian-vector product failed.
#include "activeset/eqp/cauchy_step.h"

#include <algorithm>

#include "activeset/penalty_merit.h"
#include "activeset/penalty_quadratic_model.h"
#include "linalg/blas.h"
#include "linalg/work_array.h"
#include "zorvan_params.h"

namespace {

constexpr double kAlphaFloor = 2e-16;
constexpr double kCauchyFraction = 0.1;

}  // namespace

// The quadratic part of the model along u + a p is reduced once to a polynomial in a, and the rows
// to a line in a, so a trial needs no further Hessian or Jacobian product. Only the penalty has to
// be summed again for each a.
int cauchyModelLineSearch(ZV_context *zc, double nu, double q0, double eta, double alphaMax, const ModelRay &ray,
                          double *alpha, double *model, double *linModel) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n, nRows = as.rows.nRows;
  const StoredHessian h = presolvedHessian(zc);
  const double *g = as.gradient;
  const WorkArray<double> hv(zc, n), jp(zc, nRows), base(zc, nRows), rows(zc, nRows), s(zc, n);
  // A set cauchyCached means the three coefficients already in the state belong to this ray and
  // are reused.
  if (as.cauchyCached == 0) {
    as.cauchyConstant = 0.0;
    as.cauchySlope = blasDdot(zc, n, g, 1, ray.p, 1);
    if (ray.fromZero == 0) {
      if (hessianVectorProduct(zc, as, EVALHV, n, h, as.x, as.rows.rowMultipliers, ray.u, hv.data()) != 0) {
        as.cauchyCached = 0;
        return 1;
      }
      as.cauchyConstant = 0.5 * blasDdot(zc, n, ray.u, 1, hv.data(), 1) + blasDdot(zc, n, g, 1, ray.u, 1);
      // hv still holds H u here and gives the cross term u'Hp, so this must run before the next
      // product overwrites hv.
      as.cauchySlope += blasDdot(zc, n, hv.data(), 1, ray.p, 1);
    }
    if (hessianVectorProduct(zc, as, EVALHV, n, h, as.x, as.rows.rowMultipliers, ray.p, hv.data()) != 0) {
      as.cauchyCached = 0;
      return 1;
    }
    as.cauchyCurvature = 0.5 * blasDdot(zc, n, ray.p, 1, hv.data(), 1);
    as.cauchyCached = 1;
  }
  std::copy(as.rowValues, as.rowValues + nRows, base.data());
  if (ray.fromZero == 0) {
    oneSidedJacobianTimes(zc, as.rows, ray.u, rows.data());
    for (int32_t i = 0; i < nRows; ++i) base[i] += rows[i];
  }
  oneSidedJacobianTimes(zc, as.rows, ray.p, jp.data());
  // Returns g's for the whole step s = u + a p, not just the part along p. ray.u is read only when
  // fromZero is 0, so it may stay null otherwise.
  const auto stepAt = [&](double a) {
    for (int32_t j = 0; j < n; ++j) s[j] = (ray.fromZero != 0 ? 0.0 : ray.u[j]) + a * ray.p[j];
    return blasDdot(zc, n, g, 1, s.data(), 1);
  };
  double a = alphaMax;
  bool accepted = false;
  // From alphaMax 1 this gives at most 53 trials, the last at 2^-52. An alphaMax below the floor
  // gets none and ends as rejected.
  while (a >= kAlphaFloor) {
    for (int32_t i = 0; i < nRows; ++i) rows[i] = base[i] + a * jp[i];
    const double penalty = nu * splitRowInfeasibility(as.rows, rows.data());
    const double value = (as.cauchyCurvature * a + as.cauchySlope) * a + as.cauchyConstant + penalty;
    const double gs = stepAt(a);
    // With q0 = 0, eta = 0.1, no penalty, slope -4 and curvature 5, a = 1 gives 1 > -0.4 and is
    // halved; a = 0.5 gives -0.75 <= -0.2 and is taken. When g's is not negative, the test is just
    // value <= q0.
    if (value <= q0 - eta * std::max(0.0, -gs)) {
      *alpha = a;
      *model = value;
      *linModel = gs + penalty;
      accepted = true;
      break;
    }
    a *= 0.5;
  }
  if (!accepted) {
    *alpha = 0.0;
    *model = q0;
    *linModel = stepAt(0.0) + nu * splitRowInfeasibility(as.rows, base.data());
  }
  // The coefficients hold for this ray only, so the next search must compute its own.
  as.cauchyCached = 0;
  return 0;
}

int multipleLpCauchyStep(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  const double nu = zc->penaltyParam;
  if (!hasConstraintsOrBounds(zc) && as.sqpQpStep == 0) {
    as.cauchyAlpha = as.modelAtZero = as.quadModelAtLp = as.linModelAtLp = as.qCauchy = 0.0;
    return 0;
  }
  // Without an LP step the model is taken at s = 0, where only the penalty is left. cauchyStep and
  // cauchyStepNorm are not written on this path.
  if (as.skipLp != 0) {
    as.cauchyAlpha = 0.0;
    as.modelAtZero = as.quadModelAtLp = as.qCauchy = nu * as.infeasCurrent;
    return 0;
  }
  as.modelAtZero = nu * as.infeasCurrent;
  if (as.parametricLp != 0 && as.lpSeriesCount == 1 && as.parametricContinue != 0) {
    // The radius search of the LP step follows; the full step stands meanwhile.
    const WorkArray<double> hd(zc, n), rows(zc, as.rows.nRows);
    double infeas = 0.0;
    if (penaltyQuadraticModel(zc, as, nu, n, presolvedHessian(zc), as.lpStep, as.gradient, as.rowValues, hd.data(),
                              rows.data(), &as.linModelAtLp, &as.quadModelAtLp, &infeas) != 0) {
      return 1;
    }
    as.qCauchy = as.linModelAtLp;
    as.cauchyAlpha = 1.0;
  } else if (zc->resolvedAlgorithm == ZV_ALG_ACT_SQP && as.sqpQpStep != 0) {
    // The full step is taken without evaluating the model, so quadModelAtLp, linModelAtLp and
    // qCauchy keep their earlier values.
    as.cauchyAlpha = 1.0;
  } else {
    ModelRay ray;
    ray.p = as.lpStep;
    if (cauchyModelLineSearch(zc, nu, as.modelAtZero, kCauchyFraction, as.lpStepScale, ray, &as.cauchyAlpha,
                              &as.quadModelAtLp, &as.linModelAtLp) != 0) {
      return 1;
    }
    // qCauchy takes the value without the curvature term, g's + nu I; the full quadratic value is
    // in quadModelAtLp.
    as.qCauchy = as.linModelAtLp;
  }
  for (int32_t j = 0; j < n; ++j) as.cauchyStep[j] = as.cauchyAlpha * as.lpStep[j];
  // Scaling the norm is enough because cauchyAlpha is never negative here.
  as.cauchyStepNorm = as.cauchyAlpha * as.lpStepNormInf;
  return 0;
}
