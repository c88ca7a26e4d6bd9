// The radii of the active-set method after a trial step: the Euclidean trust
// radius, the LP radius (half-width of the LP box) and, in MISQP mode, the
// integer radius; the reference point of the next iteration; and the step
// length of the SQP backtracking line search.
#pragma once

#include <cstdint>

#include "context/context.h"

// What the main loop hands over about the trial step just decided on.
struct TrustRegionStep {
  int32_t accepted = 0;   // 0 rejected, 1 accepted, anything else is bad
  int32_t lpSkipped = 0;  // skipLp
  double ratio = 0.0;     // actual over predicted reduction
  double stepNorm = 0.0, stepNormInf = 0.0, cauchyStepNorm = 0.0;
  double cauchyAlpha = 1.0;
  double maxIntegerStep = 0.0;
};

// Updates *lpRadius, *trustRadius and *integerRadius in place.
void updateTrustRegion(ZV_context *zc, const TrustRegionStep &step, double *lpRadius, double *trustRadius,
                       double *integerRadius);
// End of every iteration: skipLp cleared (set again for a crossover with at
// most one crossover iteration), the reference point xStart := x.
void updateRadiusAfterFullSteps(ZV_context *zc);
// One backtrack of the SQP line search: the new *alpha, with the previous
// trial's merit and length and the first cut's factor kept.
void sqpBacktrackStep(int32_t linesearch, int32_t lastStepType, double *prevMerit, double *prevAlpha,
                      double *alphaSlot, double trustRadius, double stepNorm, double slope, double meritAtZero,
                      double meritAtAlpha, int32_t *trial, double *firstFactor, double *alpha);
