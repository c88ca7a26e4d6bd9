// Numeric factorisation of the CG preconditioner at the current iterate:
// values of G = H + A_I^T Sigma A_I, its shifted incomplete Cholesky factor,
// and the dense matrix M = A_E (L L^T)^-1 A_E^T with its pivoted QR.
// Outcomes: 0; -503 when the sparse product could not allocate; -600 for any
// other product failure or a failed QR of M (after its message).
#include <algorithm>
#include <cmath>

#include "linalg/blas.h"
#include "linalg/sparse_add.h"
#include "linalg/sparse_ata.h"
#include "linsys/cg_precond.h"
#include "linsys/inchol.h"
#include "output/message.h"

namespace {

constexpr int kPrecondFailureCode = -600;

// Slack values, a_ij / s_i and the rows sqrt(lambda_i / s_i) a_ij.
void scaleSlackRows(CgPrecond *p, const CgPrecondInput &in) {
  for (int32_t j = 0; j < p->numSlackRows; ++j) p->slackValue[j] = in.x[p->slackPos[j]];
  for (int64_t e = 0; e < p->slackRowNnz; ++e)
    p->scaledJ[e] = in.jacValues[p->slackEntryPos[e]] / p->slackValue[p->slackRowRow[e]];
  for (int32_t i = 0; i < p->numSlackRows; ++i) {
    // A multiplier of the wrong sign would give a NaN root; it adds no weight.
    const double weight =
        std::sqrt(std::max(0.0, in.lambda[p->slackBarrierRow[i]] / p->slackValue[i]));
    for (int64_t t = p->csrRowStart[i]; t < p->csrRowStart[i + 1]; ++t)
      p->csrValues[t] = weight * in.jacValues[p->slackEntryPos[p->csrPerm[t]]];
  }
}

// The dense part: C = rows L^-1 a_i, M = C C^T and its QR.
int factorDensePart(ZV_context *zc, CgPrecond *p) {
  const int32_t n = p->n, k = p->numEqRows;
  std::fill(p->denseC, p->denseC + int64_t{k} * n, 0.0);
  for (int64_t e = 0; e < p->eqNnz; ++e)
    p->denseC[int64_t{n} * p->eqRow[e] + p->eqCol[e]] += p->eqValues[e];
  for (int32_t i = 0; i < k; ++i)
    inchol_solve_triangular(n, p->lValues, p->lDiag, p->lColPtr, p->lRowIdx,
                            p->denseC + int64_t{n} * i, 1);
  // Row-major C (k x n) is the column-major n x k matrix C^T: M = (C^T)^T C^T.
  const double one = 1.0, zero = 0.0;
  blasDgemm(zc, BLAS_TRANS, BLAS_NO_TRANS, &k, &k, &n, &one, p->denseC, &n, p->denseC, &n,
            &zero, p->denseM, &k);
  const int status =
      qrFactorJacobian(zc, k, k, p->denseM, p->denseQ, k, p->rankTol, p->qrJpvt, p->qrInvPerm,
                       p->qrTau, &p->qrRank, p->qrWork, p->qrLwork);
  if (status < 0) {
    logMessage(zc, "***** Dense QR in preconditioner projection failed with status %d\n", status);
    return kPrecondFailureCode;
  }
  return 0;
}

}  // namespace

int cgPreconditionerFactor(ZV_context *zc, CgPrecond *p, const CgPrecondInput &in) {
  const int32_t n = p->n;
  scaleSlackRows(p, in);
  if (p->slackRowNnz > 0) {
    const int status =
        sparseAtA(zc, 1, p->numSlackRows, n, p->slackRowNnz, p->csrValues, p->csrRowStart,
                  nullptr, p->csrCols64, nullptr, nullptr, nullptr, nullptr, p->atAValues);
    if (status != 0) return cgPrecondFailureCode(status);
  }
  for (int64_t q = 0; q < in.hessNnz; ++q) p->hessValues[q] = in.hessValues[p->hessPerm[q]];
  sparseAdd(zc, 1, n, in.hessNnz, p->hessRow, p->hessCol, p->hessValues, p->atANnz, p->atARow,
            p->atACol, p->atAValues, p->mergedNnz, p->rowIdx, p->colIdx, p->values);

  std::fill(p->diag, p->diag + n, 0.0);
  int64_t t = 0;
  for (int64_t q = 0; q < p->mergedNnz; ++q) {
    if (p->rowIdx[q] == p->colIdx[q])
      p->diag[p->rowIdx[q]] = p->values[q];
    else
      p->offValues[t++] = p->values[q];
  }

  p->shift = 0.0;
  std::fill(p->work1, p->work1 + n, 0.0);
  std::fill(p->work2, p->work2 + n, 0.0);
  inchol_shifted_factor(n, p->offNnz, p->offValues, p->diag, p->colPtr, p->offRow, p->lValues,
                        p->lDiag, p->lColPtr, p->lRowIdx, p->fill, &p->shift, p->iwork,
                        p->work1, p->work2);

  if (p->denseM == nullptr) return 0;
  for (int64_t e = 0; e < p->eqNnz; ++e) p->eqValues[e] = in.jacValues[p->eqEntryPos[e]];
  return factorDensePart(zc, p);
}
