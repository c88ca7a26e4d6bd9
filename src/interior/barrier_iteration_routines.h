// The routines the barrier iteration calls for its steps and tests, held as
// a table so that a caller (a test) can run the iteration with routines of
// its own. The defaults are the real routines.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_factor_status.h"

struct BarrierIterationRoutines {
  // Factorisation of the AUG system (own or shared storage).
  LinsysFactorStatus (*factorAug)(ZV_context *zc);
  // Least-squares multipliers into lambdaLS.
  void (*lsMultipliers)(ZV_context *zc);
  void (*directStep)(ZV_context *zc, int reuse);
  // States 4 to 7: the CG step; 0 continues with stepState, nonzero finishes.
  int (*cgStep)(ZV_context *zc);
  int (*lineSearch)(ZV_context *zc);
  int (*checkTermination)(ZV_context *zc);
  int (*evalHessian)(ZV_context *zc, int type, const double *x, const double *lambda, double *slackDiag);
  int (*hessVecProduct)(ZV_context *zc, const double *x, const double *lambda, const double *v, double *Hv);
  int (*evalDerivs)(ZV_context *zc, const double *x, double *objGrad, double *gradNorm0, double *jacValues,
                    double *jacRowNorms);
  // Restart decision of the end of an iteration: 0 none, else the restart code.
  int (*restart)(ZV_context *zc);
  // Told of every state before it runs (NULL: nobody listens).
  void (*onState)(ZV_context *zc, int32_t state);
};

const BarrierIterationRoutines &defaultBarrierIterationRoutines();

// The AUG factorisation of the iteration: in the KKT storage when the two
// systems share it (kktHoldsAug set, at most order + 1 negative eigenvalues
// expected), else in its own storage.
LinsysFactorStatus factorBarrierAug(ZV_context *zc);
