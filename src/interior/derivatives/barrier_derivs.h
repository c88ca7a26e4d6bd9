// First derivatives of the barrier problem: the barrier gradient and the
// barrier Jacobian values in the fixed pattern, from the presolved
// derivatives, with checks for undefined values.
#pragma once

#include <cstdint>

#include "context/context.h"

// Code and value of barrierSetInitialDerivs: code 0 or -502.
struct InitialDerivsResult {
  int code;
  double gradNorm0;
};

// Evaluates gradient and Jacobian at x (once for an LP) and assembles
// objGrad, jacValues and jacRowNorms. 0 done; 1 stop: a pending request
// (solveState EVALGA), a failed evaluation (the dispatcher's code and
// solveState 5 kept) or an undefined value (returnCode -502).
int barrierEvalDerivs(ZV_context *zc, const double *x, double *objGrad, double *gradNorm0, double *jacValues,
                      double *jacRowNorms);
// The same assembly from derivatives evaluated already (presolved gradient
// and Jacobian), without an evaluation.
InitialDerivsResult barrierSetInitialDerivs(ZV_context *zc, const double *x, const double *preGrad,
                                            const double *preJac, double *objGrad, double *jacValues, double mu);
