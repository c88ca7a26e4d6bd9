// Constraint preconditioner of the barrier CG: G = H + A_I^T S^-1 Lambda A_I
// over the variables, factored by incomplete Cholesky, with the equality-type
// rows held exactly through the dense matrix M = A_E (L L^T)^-1 A_E^T.
//
// The record reads the barrier data through CgPrecondInput, a view of the
// arrays it needs. Rows that carry a slack (inequality rows, then bound rows)
// are numbered 0 .. numSlackRows-1; the rows without a slack that the
// projection keeps exactly (equality rows, reformulation rows, fixed-variable
// rows) form A_E. Entries are picked by their row and column, so the order of
// the barrier Jacobian's entry groups does not matter.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/qr_least_squares.h"

// Barrier data read by the set-up (patterns) and the factorisation (values).
struct CgPrecondInput {
  // Layout: numVars variables, then the inequality slacks, the cone part and
  // the bound slacks of the iterate; rows: equality, inequality, cone,
  // reformulation, fixed-variable, bound rows.
  int32_t numVars;
  int32_t numEqRows;
  int32_t numIneqRows;
  int32_t coneDim;
  int32_t reformRows;
  int32_t numFixed;
  int32_t numBoundRows;
  // The barrier Jacobian, 0-based coordinates; entries in slack or cone
  // columns (>= numVars) are the slack coupling and are not read.
  int64_t jacNnz;
  const int32_t *jacRow;
  const int32_t *jacCol;
  const double *jacValues;
  // The Hessian of the Lagrangian over the variables, one triangle in
  // 0-based coordinates (any order).
  int64_t hessNnz;
  const int32_t *hessRow;
  const int32_t *hessCol;
  const double *hessValues;
  // Iterate (slacks) and multipliers in the barrier layout.
  const double *x;
  const double *lambda;
};

// The record starts zero-filled (CgPrecond{}); the set-up releases what an
// earlier set-up allocated.
struct CgPrecond {
  int32_t n;         // variables (order of G)
  int32_t numPrimal; // length of the CG vector
  // Slack rows: barrier row, position of the slack in the iterate, its value
  // at the last factorisation; their Jacobian entries over the variables.
  int32_t numSlackRows;
  int32_t *slackBarrierRow;
  int32_t *slackPos;
  double *slackValue;
  int64_t slackRowNnz;
  int32_t *slackRowRow, *slackRowCol;
  int64_t *slackEntryPos;  // position in the barrier Jacobian
  double *scaledJ;         // a_ij / s_i
  // The slack rows in compressed rows, values sqrt(lambda_i / s_i) a_ij.
  int64_t *csrRowStart, *csrCols64, *csrPerm;
  int32_t *csrCols;
  double *csrValues;
  // Upper triangle of A_I^T Sigma A_I.
  int64_t atANnz;
  int32_t *atARow, *atACol;
  double *atAValues;
  // The Hessian's upper triangle grouped by row, from the input entries.
  int64_t *hessPerm;
  int32_t *hessRow, *hessCol;
  double *hessValues;
  // Upper triangle of G, then its diagonal and 1-based off-diagonal part.
  int64_t mergedNnz;
  int32_t *rowIdx, *colIdx;
  double *values;
  int64_t offNnz;
  int32_t *offRow;    // 1-based rows of the lower triangle
  double *offValues;
  double *diag;
  int64_t *colPtr;    // n + 1, 1-based
  // Incomplete Cholesky factor and its work.
  int32_t fill;
  double shift;
  int64_t *lColPtr;
  int32_t *lRowIdx;
  double *lValues, *lDiag;
  int32_t *iwork;
  double *work1, *work2;
  // Equality-type rows (k of them) and the dense part.
  int32_t numEqRows;
  int64_t eqNnz;
  int32_t *eqRow, *eqCol;  // row 0..k-1 among them, variable
  int64_t *eqEntryPos;
  double *eqValues;
  double *denseC;    // k x n row-major: row i = L^-1 a_i
  double *denseM;    // k x k, then its QR factors
  double *denseQ;
  double *qrTau, *qrWork;
  int32_t *qrJpvt, *qrInvPerm;
  int32_t qrLwork;
  int32_t qrRank;
  double rankTol;
  double *eqMult, *eqWork;
  double *halfSolve;
  int32_t augOrder;
};

// Rank tolerance of the dense QR of M.
constexpr double kCgPrecondRankTol = 1e-14;

// The code that ends the barrier run after a failing sparse kernel status:
// -503 for a positive status (allocation), -600 for a negative one.
inline int cgPrecondFailureCode(int status) {
  return status == 0 ? 0 : status > 0 ? -503 : -600;
}

// Symbolic set-up for the pattern in `in` with fill = cg_pmem. Returns 0, or
// the non-zero status of the first failing sparse kernel (negative also for a
// factor too large for 32-bit positions).
int cgPreconditionerSetup(ZV_context *zc, CgPrecond *p, const CgPrecondInput &in, int32_t fill);
// Numeric factorisation at the values of `in`. Returns 0, or the code that
// ends the barrier run: -503 when a sparse product could not allocate, -600
// for another product failure or a failed dense QR of M (after its message).
int cgPreconditionerFactor(ZV_context *zc, CgPrecond *p, const CgPrecondInput &in);
// v := M^-1 v (k values) with the QR factors of M; 0 or -600 as above.
int cgPrecondDenseSolve(ZV_context *zc, CgPrecond *p, double *v);
// g := the preconditioned projection of the CG residual v (numPrimal values,
// g and v distinct; the cone part of g is 0). Returns 0, or -600 after the
// message when the dense solve fails.
int cgPrecondApply(ZV_context *zc, CgPrecond *p, const double *v, double *g);
// Frees the arrays and clears the record.
void cgPrecondFree(CgPrecond *p);
