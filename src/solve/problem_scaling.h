// Scaling of the presolved problem. Constraint i is multiplied by s_i, the
// objective by s_0 (scaleFactors[pre_m]) and variable j is replaced by
// (x_j - t_j) / d_j (pre_varScaleShifts, pre_varScaleFactors; absent arrays
// mean t = 0 and d = 1). In the scaled problem:
//   constraint values and sides  s_i c_i        objective      s_0 f
//   gradient entry j             s_0 d_j g_j    Jacobian (i,j) s_i d_j J_ij
//   Hessian entry (j,k)          s_0 d_j d_k H  product        s_0 D H D v
//   constraint multiplier i      s_0 / s_i      bound mult. j  s_0 d_j
// so that the scaled multipliers satisfy the stationarity of the scaled
// problem exactly when the unscaled ones satisfy it for the unscaled one.
// Products with s_0 of multipliers and second derivatives are skipped when
// |s_0 - 1| < 2^-52. transformState records which arrays are scaled; a
// state pointer of NULL touches no bit.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "eval/eval_protocol.h"

// Scaling bits of transformState (the sign bits are in eval/max_sign.h).
enum TransformBit : int32_t {
  TRANSFORM_FACTORS = 0x1,  // factors computed, bounds scaled
  TRANSFORM_POINT = 0x2,
  TRANSFORM_MULTIPLIERS = 0x4,
  TRANSFORM_OBJECTIVE = 0x8,
  TRANSFORM_CONSTRAINTS = 0x10,
  TRANSFORM_DERIVATIVES = 0x20,
  TRANSFORM_HESSIAN = 0x40,
  TRANSFORM_HESSIAN_VECTOR = 0x80,
  TRANSFORM_RESIDUAL_JACOBIAN = 0x100,
  TRANSFORM_VAR_BOUNDS = 0x200,
  TRANSFORM_CON_BOUNDS = 0x400,
};

// Fills factors (pre_m + 1 entries), makes the internal variable factors
// when scale_vars asks for them and prints the scaling report. Nothing when
// scale is no.
void computeScaleFactors(ZV_context *zc, double *factors, int32_t m, int64_t nnzJ, const double *jac,
                         const int32_t *jacCons, double objScaleFactor, int32_t n, const double *objGrad,
                         const double *userConFactors);

// 1 after computing the factors and scaling all bounds; 0 when bit 0x1 was
// set already (or scaling is off).
int scaleProblemBounds(ZV_context *zc, int32_t *state, double *factors, int32_t m, int32_t n, double *cLo,
                       double *cUp, int64_t nnzJ, const double *jac, const int32_t *jacCons, const double *objGrad);

void scaleFunctionValues(ZV_context *zc, int32_t *state, const double *factors, int32_t m, double *obj, double *c);
void scaleDerivatives(ZV_context *zc, int32_t *state, const double *d, const double *t, const double *factors,
                      int64_t nnzJ, double *jac, const int32_t *jacVars, const int32_t *jacCons, int32_t n,
                      double *objGrad, int32_t m);
// lambda: m constraint multipliers, then n bound multipliers.
void scaleMultipliers(ZV_context *zc, int32_t *state, const double *factors, const double *d, int32_t m, int32_t n,
                      double *lambda);
void scaleResiduals(ZV_context *zc, int32_t *state, const double *d, int64_t count, const int64_t *vars,
                    double *values);
void scaleVariableBounds(ZV_context *zc, int32_t *state, int32_t n, const double *d, const double *t, double *lo,
                         double *up);
void scaleVariables(ZV_context *zc, int32_t *state, int32_t n, const double *d, const double *t, double *x);
void unscaleVariables(ZV_context *zc, int32_t *state, int32_t n, const double *d, const double *t, double *x);
void scaleHessianValues(ZV_context *zc, int32_t *state, const double *d, int32_t m, const double *factors,
                        int64_t nnzH, double *hess, const int32_t *vars1, const int32_t *vars2);

// After an evaluation mapped into the algorithm space: results, multipliers
// and point into scaled form (the factors first when not yet computed).
void scaleFCEval(ZV_context *zc, const EvalArrays &alg);
void scaleGAEval(ZV_context *zc, const EvalArrays &alg);
void scaleHessianEval(ZV_context *zc, const EvalArrays &alg);

// x := x d + t and the multipliers back to unscaled form; nothing when
// scale is no.
void unscaleIterate(ZV_context *zc, int32_t *state, const double *factors, int32_t m, int32_t n, double *x,
                    double *lambda);
