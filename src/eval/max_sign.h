// Sign changes of a maximisation. The algorithms minimise, so in the
// algorithm space the objective value, its gradient, the Hessian of the
// Lagrangian and the multipliers carry the opposite of the host's sign; the
// bits of transformState record which arrays currently do. None of these
// routines tests objGoal: the callers do.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "eval/eval_protocol.h"

// Sign bits of transformState.
enum SignTransformBit : int32_t {
  SIGN_OBJECTIVE = 0x800,
  SIGN_MULTIPLIERS = 0x1000,
  SIGN_OBJ_GRADIENT = 0x2000,
  SIGN_HESSIAN = 0x4000,
  SIGN_HESSIAN_VECTOR = 0x8000,
};

void negateObjective(ZV_context *zc, double *f);
// lambda[0 .. n+m-1].
void negateMultipliers(ZV_context *zc, int32_t n, int32_t m, double *lambda);
void negateObjGradient(ZV_context *zc, int32_t n, double *objGrad);
void restoreMultiplierSign(ZV_context *zc, int32_t m, int32_t n, double *lambda);

// The sign changes of an algorithm-space evaluation (n, m: pre_n, pre_m).
void negateFCEval(ZV_context *zc, int32_t n, int32_t m, const EvalArrays &alg);
void negateGAEval(ZV_context *zc, int32_t n, int32_t m, const EvalArrays &alg);
// The multipliers, then the Hessian values (exact or Gauss-Newton Hessian
// with a pending Hessian request) or the product (Hessian-vector mode with
// a pending product request).
void negateHEval(ZV_context *zc, int32_t n, int32_t m, int64_t nnzH, const EvalArrays &alg);

// Sum over the presolved complementarity pairs of x[first] * x[second].
double compProductSum(const ZV_context *zc, const double *x);
