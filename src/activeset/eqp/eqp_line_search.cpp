// The line search between the Cauchy point and the EQP point: the projected
// model search when the bounds cut the EQP direction (tauEqp < 1), else the
// model backtracking from alphaMax. Outcome 0, or 1 when a Hessian-vector
// product failed.
#include "activeset/eqp/cauchy_step.h"
#include "activeset/eqp/eqp_step.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

constexpr double kEqpSearchFraction = 0.1;

}  // namespace

int eqpLineSearch(ZV_context *zc, double *alpha, double *model) {
  ActiveSetState &as = *zc->activeSetState;
  *alpha = 0.0;
  *model = 0.0;
  const double q0 = as.quadModelAtLp;
  int result = 0;
  if (as.tauEqp < 1.0) {
    result = projectedModelSearch(zc, q0, kEqpSearchFraction, as.alphaMax, as.eqpMinusCauchy, as.cauchyStep, alpha,
                                  model);
  } else {
    ModelRay ray;
    ray.p = as.eqpMinusCauchy;
    ray.u = as.cauchyStep;
    ray.fromZero = 0;
    double lin = 0.0;
    result = cauchyModelLineSearch(zc, zc->penaltyParam, q0, kEqpSearchFraction, as.alphaMax, ray, alpha, model, &lin);
  }
  if (result == 0 && zc->options.debug == ZV_DEBUG_PROBLEM && q0 < *model) {
    logMessage(zc, "Bad EQP line search. qCauchy=%g, qd=%g\n", q0, *model);
  }
  return result;
}
