// The quadratic l1-penalty model of a step: objective change g'd + d'Hd/2
// plus nu times the linearised infeasibility. Outcome 0, or 1 when the
// Hessian-vector product failed.
#include "activeset/penalty_quadratic_model.h"

#include "activeset/penalty_merit.h"
#include "linalg/blas.h"
#include "zorvan_eval.h"

int penaltyQuadraticModel(ZV_context *zc, ActiveSetState &as, double nu, int32_t n, const StoredHessian &h,
                          const double *d, const double *g, const double *rho, double *hd, double *rowWork,
                          double *linModel, double *quadModel, double *infeas) {
  if (hessianVectorProduct(zc, as, EVALHV, n, h, as.x, as.rows.rowMultipliers, d, hd) != 0) return 1;
  oneSidedJacobianTimes(zc, as.rows, d, rowWork);
  for (int32_t i = 0; i < as.rows.nRows; ++i) rowWork[i] += rho[i];
  *infeas = splitRowInfeasibility(as.rows, rowWork);
  *linModel = blasDdot(zc, n, g, 1, d, 1) + nu * *infeas;
  *quadModel = *linModel + 0.5 * blasDdot(zc, n, d, 1, hd, 1);
  return 0;
}
