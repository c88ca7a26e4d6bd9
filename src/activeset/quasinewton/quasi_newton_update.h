// The quasi-Newton update made at every Hessian request under hessopt bfgs,
// sr1 or lbfgs: from the last step s and the change y of the gradient of the
// Lagrangian (current multipliers, current and previous derivatives) it
// updates the dense packed store or adds an L-BFGS pair.
#pragma once

#include <cstdint>

#include "context/context.h"

constexpr int32_t kQuasiNewtonBfgs = 2;
constexpr int32_t kQuasiNewtonSr1 = 3;
constexpr int32_t kQuasiNewtonLbfgs = 6;

// What the calling method passes: its step, three work vectors of n
// entries, its multipliers (m constraint then n bound values), its count of
// accepted iterations, and (interior-point method) its phase (1 outside it,
// 2 objective in use, 3 objective switched off), the steps accepted in
// phases 2 and 3 and the objective weighting.
struct QuasiNewtonRequest {
  int32_t n = 0;
  int32_t method = 0;
  int32_t iterationCount = 0;
  double *dense = nullptr;  // packed upper triangle by rows (bfgs, sr1)
  const double *step = nullptr;
  double *y = nullptr;
  double *Bs = nullptr;
  double *r = nullptr;
  const double *lambda = nullptr;
  int32_t barrierPhase = 1;
  int32_t barrierPhase2Iters = 0;
  int32_t barrierPhase3Iters = 0;
  int32_t objWeightActive = 0;
  int32_t objSwitchedOff = 0;
  double objWeight = 1.0;
};

// Updates the context's quasi-Newton memory (zc->lbfgsMemory) or the dense
// store; resets instead at iteration 0 and at the first request of a new
// interior-point phase.
void quasiNewtonUpdate(ZV_context *zc, const QuasiNewtonRequest &rq);

// The dense store of n variables reset to I (1e-15 on linear variables).
void resetDenseQuasiNewton(int32_t n, const int32_t *linearVar, double *packed);
// One BFGS or SR1 update of the packed store; u and r are work vectors (n).
void bfgsUpdate(ZV_context *zc, int32_t n, const double *s, const double *y, double sTy, double yTy, double *packed,
                double *u);
void sr1Update(ZV_context *zc, int32_t n, const double *s, const double *y, double *packed, double *u, double *r);
