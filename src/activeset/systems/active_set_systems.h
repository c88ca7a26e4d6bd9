// The active-set method's own linear systems: the augmented system
// [[I, A^T], [A, -d I]] of projections and least-squares multipliers, the
// KKT system [[H + sigma I, A^T], [A, -d I]] of the EQP step, and the dense
// QR path of the working-set Jacobian. A is the working-set Jacobian stored
// in the state (1-based working row and variable).
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"
#include "linsys/projected_cg.h"

// The controls of the back end's calls for both systems.
void setActiveSetSystemControls(ZV_context *zc, ActiveSetState *as);

// Assembles the augmented system for nv variables and nc working rows from
// the nnzJ entries given, which are kept as the stored working set. Mode
// kAugReduced in MISQP mode leaves the integer and binary variables out
// (their Jacobian entries skipped, the continuous columns renumbered, nv the
// number of continuous variables); factorAugSystem takes the build's mode.
constexpr int kAugFull = 0, kAugReduced = 1;
void buildAugSystem(ZV_context *zc, int mode, int32_t nv, int32_t nc, int64_t nnzJ, const double *jacValues,
                    const int32_t *jacRow, const int32_t *jacCol);
void factorAugSystem(ZV_context *zc, int mode);
// v (asAugDim) := K^-1 v with refineSteps steps of refinement.
void solveAugSystem(ZV_context *zc, double *v, int refineSteps);

// The Hessian (one triangle, from the presolved Hessian) plus shift I, and
// unless hessianOnly the working-set rows; zeroBased stores 0-based indices.
void buildKktSystem(ZV_context *zc, int hessianOnly, int zeroBased, double shift);
// True when the system was factored (asNegEig is its negative eigenvalue
// count); false under the qr back end, which has no KKT factors.
bool factorKktSystem(ZV_context *zc);
void solveKktSystem(ZV_context *zc, double *v, int refineSteps);

// Dense pivoted QR of the transposed working-set Jacobian (linsolver qr).
void factorActiveJacobianQr(ZV_context *zc);

// Least-squares multipliers of the working set for the gradient grad; see
// the sign rule in the source. Returns the index of the largest |lambda|
// (m + n entries, constraints first), its magnitude in *maxAbs.
int32_t computeLsMultipliers(ZV_context *zc, int32_t n, int32_t m, int32_t ineqStart, double tol,
                             int32_t ineqCount, double *work, double *lambda, const double *grad,
                             const int32_t *conMarks, const int32_t *varMarks, double *maxAbs);

// The projection solve of the projected CG on the method's augmented system.
CgAugSolve activeSetCgAugSolve(ZV_context *zc);
