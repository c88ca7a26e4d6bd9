// Pieces of the barrier-parameter rules the direct step uses: complementarity
// statistics, the progress floor with the cap and floor of mu, the adaptive
// formula and the Mehrotra target.
#pragma once

#include <cstdint>

#include "context/context.h"

// Products max(s, 0) max(z, 0) per slack (capped by max(s, 0) when flag is
// clear) and x_k . z_k per cone; min, max and avg (sum over slacks + cones)
// of the products; returns their sum. All 0 without slacks and cones.
double complementarityStats(const ZV_context *zc, const double *x, const double *lambda, int flag, double *min,
                            double *max, double *avg);
// The same with the flag set; *count receives numSlacks + cones.
double complementarityMeasure(const ZV_context *zc, const double *x, const double *lambda, double *min,
                              double *avg, int32_t *count);

constexpr double kMuTiny = 3e-16;
constexpr double kMuCeiling = 1e16;

// candidate clamped to [max(min(1e-8 r, r^2), kMuTiny), min(max(sqrt r, 1e8 r), kMuCeiling)].
double muReferenceClamp(double candidate, double r);

// max(value, progress floor), then at most bar_maxmu, then at least muMin.
double muProgressFloor(const ZV_context *zc, double value);
// The candidate clamped to the band around the reference r, then floored.
double muClampToReference(const ZV_context *zc, double candidate, double r);
// Adaptive rule from the centrality of the complementarity at (x, lambda).
void muAdaptiveRule(ZV_context *zc, const double *x, const double *lambda, double *mu, double muRef);
// Adjusts muTarget from the step fractions of the last accepted steps:
// raised after a run of short steps, lowered after long ones.
void muTargetFromStepHistory(ZV_context *zc);
// Mehrotra target after the predictor (dx, dlambda): sigma = (mu_aff / mu)^3
// times mu from the sum S at the current point; alphaP, alphaD receive the
// affine step lengths (tau 1). work holds numPrimal + numDual values.
void muMehrotraRule(ZV_context *zc, double sumCurrent, const double *x, const double *lambda, const double *dx,
                    const double *dlambda, double *muTarget, double muPrev, double *work, double *alphaP,
                    double *alphaD);
