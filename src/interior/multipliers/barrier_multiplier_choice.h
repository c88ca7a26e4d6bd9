// Choice of the multipliers an optimality check reports: the iteration
// estimate, a fresh least-squares estimate of the gradient without its
// slack part, or the previous multipliers, whichever has the smallest
// optimality error in the presolved problem.
#pragma once

#include <cstdint>

#include "context/context.h"

// Which candidate was kept.
enum MultiplierKind : int32_t {
  MULT_KIND_FRESH = 0,
  MULT_KIND_PREVIOUS = 1,
  MULT_KIND_ITERATION = 2,
};

struct MultiplierChoice {
  int32_t kind = MULT_KIND_ITERATION;
  double optErr = 0.0;
  // optErr of the unscaled problem: the objective's scale factor undone.
  double appOptErr = 0.0;
  double statErr = 0.0;
  double compErr = 0.0;
  double statErrBarrier = 0.0;
  double compErrBarrier = 0.0;
  double kktErrBarrier = 0.0;
  // Switch mode: the fresh candidate's variable and slack residuals.
  double switchStatErr = 0.0;
  double switchSlackErr = 0.0;
  double switchErr = 0.0;
};

// objGrad (pre_n) is the presolved objective gradient the errors are measured
// with. Fills preLambda (pre_m + pre_n) and preLagGrad (pre_n) of the kept
// candidate and lambdaKept of the barrier state.
MultiplierChoice chooseBarrierMultipliers(ZV_context *zc, const double *objGrad, double *preLambda,
                                          double *preLagGrad);
