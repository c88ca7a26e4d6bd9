// Merit arithmetic of the active-set method on the one-sided rows (equality
// rows first, satisfied at 0; inequality rows satisfied when non-negative):
// the l1 infeasibility, the row Jacobian product, predicted and
// actual reductions of f + nu I(r) and the slope of the linearised model.
#pragma once

#include <cstdint>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_state.h"
#include "context/context.h"

// I(r): sum of |r_i| over equality rows and max(0, -r_i) over inequality rows.
double splitRowInfeasibility(const OneSidedRowForm &rows, const double *r);
// The largest violation over the rows of linear constraints; 0 without any.
double linearRowInfeasibility(const ZV_context *zc, const OneSidedRowForm &rows, const double *r);
// out (nRows) := J d with the one-sided row Jacobian.
void oneSidedJacobianTimes(ZV_context *zc, const OneSidedRowForm &rows, const double *d, double *out);

// pred := the reduction of the quadratic penalty model by the step d from
// the rows r (at least 2.2e-16 unless the LP was skipped); linFeasible is 1
// when the linearised rows are feasible within 1e-6. hd (n) and rowWork
// (nRows) are work. Returns 0, or 1 when the Hessian-vector product failed.
int predictedReduction(ZV_context *zc, ActiveSetState &as, double nu, int32_t n, const double *d,
                       const double *g, const StoredHessian &h, const double *r, double *pred, double *hd,
                       double *rowWork, int32_t *linFeasible);
// nu (I(rOld) - I(rNew)) + fOld - fNew over nEq equality and nIneq inequality rows.
double actualReduction(double nu, double fOld, double fNew, int32_t nEq, int32_t nIneq, const double *rOld,
                       const double *rNew);
// The directional derivative of g'd + nu I(r + J d) at d = 0 along d, with
// the method's gradient and row values; jd := J d.
double penaltyModelSlope(double nu, ZV_context *zc, const double *d, double *jd);
