// Least-squares services on a dense pivoted QR of the transposed constraint
// Jacobian A = J^T (rows: variables, columns: constraints; column-major,
// lda = numRows). With A*P = Q*R, rank r and R11 the leading r x r block:
// least-squares multipliers, minimum-norm steps, null-space projections and
// Gram-matrix solves, all restricted to the leading r columns.
#pragma once

#include <cstdint>

#include "context/context.h"

// One factorisation. The owner allocates the arrays for d = max(rows,
// columns), fills A and rankTol and calls qrFactorJacobian.
struct DenseQrFactors {
  int32_t lwork;    // 66*d + 64
  int32_t d;
  int32_t rank;
  double rankTol;
  int32_t *jpvt;     // [d] 1-based: column i of A*P is column jpvt[i] of A
  int32_t *invPerm;  // [d] 0-based: column j of A is column invPerm[j] of A*P
  double *work;      // [lwork]
  double *tau;       // [d]
  double *A;         // [rows*columns] the matrix, then R and the reflectors
  double *Q;         // [rows*rows] the explicit orthogonal factor
};

// Factors A in place, forms Q, jpvt, invPerm, tau and *rank (the leading
// diagonal elements of R above rankTol in magnitude). Returns the status of
// forming Q (0, or a negative argument code).
int qrFactorJacobian(ZV_context *zc, int numRows, int numCols, double *A, double *Q, int lda,
                     double rankTol, int *jpvt, int *invPerm, double *tau, int *rank, double *work,
                     int lwork);
// x (numCols) := the basic solution of min ||A*x - b|| (b: numRows), the
// dependent columns set to zero. Returns the status of the product with
// Q^T; x is untouched when it fails.
int qrLeastSquaresSolve(ZV_context *zc, int numRows, int numCols, int rank, const double *A,
                        int lda, const int *jpvt, const double *tau, double *work, int lwork,
                        const double *b, double *x);
// x (numRows) := the minimum-norm solution of A^T*x = b (b: numCols) on the
// rank part. Returns 0.
int qrMinNormSolve(ZV_context *zc, int numRows, int numCols, int rank, const double *A,
                   const double *Q, int lda, const int *invPerm, const double *b, double *x);
// out := the projection of v onto the null space of A^T (the span of the
// columns of Q beyond the rank); v and out have numRows elements.
void qrProjectNullSpace(ZV_context *zc, int numRows, int numCols, int rank, const double *Q,
                        int lda, const double *v, double *out);
// x := (A^T*A)^-1 * b on the rank part (b and x: numCols, constraint order);
// dependent constraints get 0.
void qrSolveNormalEquations(ZV_context *zc, int numRows, int numCols, int rank, const double *A,
                            int lda, const int *jpvt, const int *invPerm, const double *b,
                            double *x);
