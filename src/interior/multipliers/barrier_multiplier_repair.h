// Repairs of barrier multiplier estimates: sign fixes, replacement by mu/s,
// clamping, blending toward mu/s, the bound-multiplier correction, and the
// measures read from a multiplier vector (largest, smallest, complementarity).
#pragma once

#include <cstdint>

#include "context/context.h"

// Zeroes negative inequality and bound multipliers; infeasible cone blocks
// are moved to the cone boundary.
void replaceNegByZero(ZV_context *zc, double *lambda);
// Inequality multipliers below the threshold become mu/s (threshold 1e-15, or
// 1e-5 mu/s for the direct algorithm before a direct or dual step was taken).
void replaceNegByPrimal(ZV_context *zc, double mu, const double *x, double *lambda);
// Clamps inequality multipliers to [floor, 1e10]; returns the floor.
double clampIneqMultipliers(ZV_context *zc, double *lambda, double floor);
// out := mu/s + alpha (in - mu/s) on inequality multipliers, alpha the largest
// value in [0, 1] keeping them at least (1 - e) mu/s (e = tau with flag, else
// 1); floored at DBL_EPSILON (flag) or 0. Other rows are copied.
void blendWithBarrierMultipliers(ZV_context *zc, double mu, double tau, const double *x, const double *in,
                                 double *out, int flag);
// r := g - J^T lambda over the primal entries (g the barrier gradient).
void barrierResidual(ZV_context *zc, const double *lambda, double *r);
// Complementarity error of the pairs (s, lambda) read off r's slack entries.
double barrierComplementarityError(ZV_context *zc, const double *x, const double *lambda, const double *r, double mu);
// err := max(err, max over the cones of |<s_k, lambda_k> - mu|), s_k the
// cone's slack block of x and lambda_k its multiplier block.
void coneComplementarityError(ZV_context *zc, const double *lambda, const double *x, double *err, double mu);
enum BoundCorrectionRule { BOUND_CORRECTION_ITERATION, BOUND_CORRECTION_CHECK };
// Raises each bound multiplier (upper-type rows first) toward the value c
// that zeroes its variable's entry of r = g - J^T lambda, updating r. The
// iteration rule takes c below mu/s, else mu/s (at the first iteration
// min(c, 1e6 mu/s)); the check rule takes c below mu/s, else (c + mu)/(s + 1).
void correctBoundRows(ZV_context *zc, double *lambda, double *r, BoundCorrectionRule rule);
// Raises bound multipliers to absorb their variables' stationarity residual
// (at most mu/s, at the first iteration at most 1e6 mu/s); r (numPrimal) is
// work. Returns the complementarity error of the corrected vector.
double correctBoundMultipliers(ZV_context *zc, double *lambda, double *r);
// max(0, -smallest inequality multiplier).
double maxNegIneqMultiplier(const ZV_context *zc, const double *lambda);
// Largest |lambda_i| (0 without rows).
double maxAbsMultiplier(const ZV_context *zc, const double *lambda);
// Smallest inequality multiplier (1e99 without one, 0 without rows).
double minIneqMultiplier(const ZV_context *zc, const double *lambda);
// Direct algorithm: inequality multipliers cut to max(1, 1e16/s); those
// below their slack kept at least min(1, 3e-16/s).
void cutLargeIneqMultipliers(ZV_context *zc, double *y);
// A fresh least-squares estimate whose most negative inequality multiplier
// is at least 1e-5 below zero is blended with mu/s, else its negatives are
// zeroed.
void repairFreshMultipliers(ZV_context *zc, double mu, double tau, double *y);
