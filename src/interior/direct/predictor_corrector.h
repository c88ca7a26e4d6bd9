// Predictor-corrector part of the direct step: whether it runs, the target
// of the correctors, the corrector loop that keeps a corrector only while it
// does not spoil the step lengths, and mu after the step.
#pragma once

#include <cstdint>

#include "context/context.h"

struct PredictorCorrector {
  double sum = 0.0;     // complementarity sum S at the iterate
  double muAvg = 1.0;   // average complementarity
  double xi = 1.0;      // centrality min / avg
  int32_t forced = 0;   // forced correctors (flag F)
  int32_t count = 0;    // correctors combined into the step
  bool retry = false;   // a retry of the centering search was asked for
  double sigmaLo = 3e-16;  // bounds of the centering search on mu
  double sigmaHi = 1e16;
};

// Sets pcActive and the forced flag for this call.
void decidePredictorCorrector(ZV_context *zc, int reuse, PredictorCorrector *pc);
// Corrector set-up and loop after the predictor (stepDir, dualStep).
void runCorrectors(ZV_context *zc, PredictorCorrector *pc);
// mu after a predictor-corrector call: the target of a tried step, the
// adaptive value otherwise; objGrad follows.
void muAfterPredictorCorrector(ZV_context *zc, bool tried);
