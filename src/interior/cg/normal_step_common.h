// Pieces shared by the two normal-step variants.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/cg/normal_step_system.h"

namespace normalstep {

constexpr double kRadiusShare = 0.8;
constexpr double kDegreesPerRadian = 57.296;

double dot(ZV_context *zc, int32_t n, const double *a, const double *b);
// Dogleg parameter W of the boundary point (1 - W) vC + W vN.
double doglegWeight(double zetaSq, double J, double L, double cross);
// maxAngle := max(maxAngle, angle between vC and vN in degrees).
void trackAngle(double *maxAngle, double cross, double J, double L);
// v := (1 - w) a + w b.
void combine(int32_t n, double w, const double *a, const double *b, double *v);
// v, newtonStep := 0 for a zero gradient: type 1, no reduction.
void zeroGradientStep(ZV_context *zc, const NormalStepSystem &sys, double *v, double *newtonStep, double *normSq,
                      double *reduction, int32_t *type, double *residual);
// The final check: a v that does not reduce ||c + A v|| is replaced by the
// fallback (when given; type 5) and, failing that, by 0 (type 2). Sets
// *reduction, *normSq and *residual for the final v.
void checkReduction(ZV_context *zc, const NormalStepSystem &sys, double *v, const double *fallback, int32_t *type,
                    double *reduction, double *normSq, double *residual);

}  // namespace normalstep
