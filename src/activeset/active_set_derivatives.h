// Derivative wrappers of the active-set method: gradients and Jacobian at a
// point copied into the one-sided row form, the Hessian (or its quasi-Newton
// update), Hessian-vector products by the resolved hessopt, and the gradient
// of the quadratic model. All in the presolved space; each returns 0 on
// success and 1 on failure (evaluation failed or a first derivative was not
// finite: returnCode -502, solveState 5).
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"

// The stored Hessian as the products take it: one triangle, 0-based, with
// optional 0-based row starts (compressed rows) and 64-bit second indices.
struct StoredHessian {
  int64_t nnz = 0;
  const double *values = nullptr;
  const int32_t *first = nullptr;
  const int64_t *rowStarts = nullptr;
  const int32_t *second = nullptr;
  const int64_t *second64 = nullptr;
};

// The presolved Hessian of the context in that form.
StoredHessian presolvedHessian(const ZV_context *zc);

int evalActiveSetGradients(ZV_context *zc, ActiveSetState &as, const double *x, double *gradient,
                           double *maxGradient, double *rowJacValues);
// Previous derivatives of the quasi-Newton update (BFGS, SR1, L-BFGS; no-ops
// otherwise). At the start point the gradient and presolved Jacobian go
// straight to the context's store; before each trial they are saved in the
// method's state, and moved to the store when the trial is accepted, so that
// the update pairs the accepted step with the change of the derivatives.
void keepStartDerivatives(const ZV_context *zc, const ActiveSetState &as);
void keepPreviousDerivatives(const ZV_context *zc, ActiveSetState &as);
void movePreviousDerivatives(const ZV_context *zc, const ActiveSetState &as);
// sqpFlag 1 inside an SQP iteration, 0 after the least-squares multipliers.
int evalActiveSetHessian(ZV_context *zc, ActiveSetState &as, int sqpFlag, int evalType, const double *x,
                         double *rowMultipliers);
int hessianVectorProduct(ZV_context *zc, ActiveSetState &as, int evalType, int32_t n, const StoredHessian &h,
                         const double *x, const double *rowMultipliers, const double *v, double *out);
// out = H v (stored matrix) plus the complementarity coupling.
void sparseHessianTimesVector(ZV_context *zc, const OneSidedRowForm &rows, int32_t n, const StoredHessian &h,
                              const double *rowMultipliers, const double *v, double *out);
// out = H v + g at the method's iterate; 1 when the product failed.
int quadModelGradient(ZV_context *zc, ActiveSetState &as, int32_t n, const StoredHessian &h, const double *v,
                      const double *g, double *out);

// Visits the one-sided entries that presolved Jacobian entry k produces, in
// the order the column copy holds them: fn(k, column, position (0-based in
// the column copy), row (0-based), sign). fill holds one counter per
// variable, zeroed by the caller.
template <typename Fn>
void forEachOneSidedEntry(const ZV_context *zc, const OneSidedRowForm &rows, int32_t *fill, Fn fn) {
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    const int32_t c = zc->pre_jacIndexCons[k], j = zc->pre_jacIndexVars[k];
    const int32_t type = zc->conType[c], row = rows.conToRow[c] - 1;
    const int64_t pos = rows.rowJacColStart[j] - 1 + fill[j];
    switch (type) {
      case 1:
      case 4: fn(k, j, pos, row, 1.0); fill[j] += 1; break;
      case 2: fn(k, j, pos, row, -1.0); fill[j] += 1; break;
      case 3:
        fn(k, j, pos, row, 1.0);
        fn(k, j, pos + 1, row + 1, -1.0);
        fill[j] += 2;
        break;
      default: break;
    }
  }
}
