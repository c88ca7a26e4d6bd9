// The quasi-Newton memory of a context: the derivatives of the previous
// iterate that the update differences, the L-BFGS pair store with its small
// chronological matrices, and the arrays of the low-rank KKT correction.
#pragma once

#include <cstdint>

#include "context/context.h"

// Largest lmsize; the small matrices of the pair store use this row stride.
constexpr int32_t kLbfgsMaxMemory = 100;

// Work block of the pair store, indexed by chronological position
// (0 = oldest pair): D[k] = s_k^T y_k (floored), SS(i, j) = s_i^T s_j on the
// upper triangle and L(i, j) = s_i^T y_j on the strict lower triangle, both
// at i * kLbfgsMaxMemory + j; pivots of the LU factors of the KKT correction.
struct LbfgsWork {
  double D[kLbfgsMaxMemory];
  double SS[kLbfgsMaxMemory * kLbfgsMaxMemory];
  double L[kLbfgsMaxMemory * kLbfgsMaxMemory];
  int32_t pivots[2 * kLbfgsMaxMemory];
};

// The Woodbury correction of a KKT system whose Hessian block was factored
// as theta I: M (capacitance, LU factors by rows), U = A0^-1 V and V = [W; 0],
// both nK x nC column-major, and a right-hand side of nK entries.
struct LmKktCorrection {
  int32_t lmKktNC;
  int32_t lmKktNK;
  double *lmKktC;
  double *lmKktU;
  double *lmKktV;
  double *lmKktWork;
};

struct LbfgsMemory {
  // Gradient of the Lagrangian: the previous iterate's objective gradient
  // (n) and Jacobian values (nnzJ), which the calling algorithm copies when
  // it accepts a step, and the new and old Lagrangian gradients (n).
  int32_t keepPrevDerivs;
  double *prevObjGrad;
  double *prevJac;
  double *lagGradNew;
  double *lagGradOld;
  // Pair store (lbfgs): S and Y hold variable i of slot j (0-based) at
  // i * lmsize + j; R is the 2 lmsize x 2 lmsize upper factor of the middle
  // matrix, column-major with leading dimension lbfgsLdR. Slots are 1-based
  // in lbfgsOldest and lbfgsNewest.
  int32_t lmsize;
  double *lbfgsS;
  double *lbfgsY;
  double *lbfgsR;
  int32_t lbfgsLdR;
  double lbfgsTheta;
  int32_t lbfgsUpdateCount;
  int32_t lbfgsPairCount;
  int32_t lbfgsOldest;
  int32_t lbfgsNewest;
  LbfgsWork *lbfgsWork;
  LmKktCorrection kkt;
};

// The context's memory record, made (zeroed) on first use.
LbfgsMemory &quasiNewtonMemory(ZV_context *zc);
// Sizes the arrays for n variables and nnzJ Jacobian entries; with lmsize > 0
// also the pair store (counts cleared, theta 1). Earlier arrays are freed.
void allocQuasiNewtonArrays(ZV_context *zc, LbfgsMemory &mem, int32_t n, int64_t nnzJ, int32_t lmsize);
// Sizes the KKT correction for nC = 2 lmsize columns of nK rows (1 and 1
// when the direct interior-point step is not in use).
void allocLmKktArrays(ZV_context *zc, LbfgsMemory &mem, int32_t nC, int32_t nK);
// Allocates the zeroed work block when it is absent.
void lmWorkAlloc(ZV_context *zc);
// Frees every array and the record itself.
void releaseQuasiNewtonMemory(ZV_context *zc);
// No quasi-Newton state at all: the memory released, the keep-derivatives
// flag cleared and the L-BFGS dimensions back to 1.
void clearQuasiNewtonState(ZV_context *zc);
