// Apply step of the CG preconditioner: g from a CG residual v, with
// g_x = (L L^T)^-1 (e0 - A_E^T y), y = M^-1 A_E (L L^T)^-1 e0,
// e0 = v_x + (S^-1 A_I)^T v_s, and the slack part g_s = S^-1 A_I g_x.
// Outcomes: 0, or -600 after its message when the dense solve fails.
#include <algorithm>

#include "linalg/blas.h"
#include "linalg/sparse_products.h"
#include "linsys/cg_precond.h"
#include "linsys/inchol.h"
#include "output/message.h"

namespace {

constexpr int kPrecondFailureCode = -600;

}  // namespace

int cgPrecondDenseSolve(ZV_context *zc, CgPrecond *p, double *v) {
  const int32_t k = p->numEqRows;
  const int status = qrMinNormSolve(zc, k, k, p->qrRank, p->denseM, p->denseQ, k, p->qrInvPerm,
                                    v, p->eqWork);
  if (status != 0) {
    logMessage(zc, "***** Dense QR solve returned error %d\n", status);
    return kPrecondFailureCode;
  }
  std::copy(p->eqWork, p->eqWork + k, v);
  return 0;
}

int cgPrecondApply(ZV_context *zc, CgPrecond *p, const double *v, double *g) {
  const int32_t n = p->n;
  const bool dense = p->denseM != nullptr;
  double *e = g;  // the variables part of g
  std::copy(v, v + n, e);
  for (int64_t q = 0; q < p->slackRowNnz; ++q)
    e[p->slackRowCol[q]] += p->scaledJ[q] * v[p->slackPos[p->slackRowRow[q]]];

  inchol_solve_triangular(n, p->lValues, p->lDiag, p->lColPtr, p->lRowIdx, e, 1);
  if (dense) std::copy(e, e + n, p->halfSolve);
  inchol_solve_triangular(n, p->lValues, p->lDiag, p->lColPtr, p->lRowIdx, e, 2);
  if (dense) {
    cooMatVec(zc, 0, 0, p->numEqRows, p->eqNnz, p->eqValues, p->eqRow, p->eqCol, e, p->eqMult);
    const int status = cgPrecondDenseSolve(zc, p, p->eqMult);
    if (status != 0) return status;
    blasDgemvByValue(zc, BLAS_TRANS, p->numEqRows, n, p->denseC, std::max(1, p->numEqRows), -1.0,
                     1.0, n, p->eqMult, 1, p->halfSolve, 1);
    std::copy(p->halfSolve, p->halfSolve + n, e);
    inchol_solve_triangular(n, p->lValues, p->lDiag, p->lColPtr, p->lRowIdx, e, 2);
  }

  std::fill(g + n, g + p->numPrimal, 0.0);
  for (int64_t q = 0; q < p->slackRowNnz; ++q)
    g[p->slackPos[p->slackRowRow[q]]] += p->scaledJ[q] * e[p->slackRowCol[q]];
  return 0;
}
