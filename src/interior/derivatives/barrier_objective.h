// The barrier objective fBar and its gradient from the presolved objective,
// and slack values taken from an iterate.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/state/barrier_state.h"

// Positions of the slack blocks in a barrier point.
inline int32_t ineqSlackBegin(const BarrierState *bs) { return bs->numVars; }
inline int32_t coneBlockBegin(const BarrierState *bs) { return bs->numVars + bs->numIneqRows; }
inline int32_t boundSlackBegin(const BarrierState *bs) { return bs->numVars + bs->numIneqRows + bs->cones.coneDim; }
inline int32_t boundRowBegin(const BarrierState *bs) { return bs->numConRows + bs->numFixed; }

// The objective of the barrier problem without barrier terms: f scaled by
// the penalty (or the proximal term of the switched problem, or 0), plus the
// penalty variables and the complementarity term (compProduct and compTerm
// are updated).
double penalizedObjective(ZV_context *zc, double f, const double *x);
// g[0..pre_n) holds the presolved objective gradient on entry; applies the
// same treatment to it and adds the complementarity terms (recorded in the
// pair arrays when `record` is set). g[pre_n..numVars) are not touched.
void penalizedGradient(ZV_context *zc, const double *x, double *g, bool record);

// fPenalized, fBar and objGrad at x from f and the presolved objective
// gradient (pre_objGrad).
void updatefg(ZV_context *zc, double f, double mu, const double *x);

// The slack part of x from the constraint values c (bounds cl, cu, kinds
// conType), the variables of x and the bound rows, each at least `floor`.
void slacksFromIterate(ZV_context *zc, const double *c, const double *cl, const double *cu, const int32_t *conType,
                       const int32_t *boundVar, double floor, const int32_t *boundSide, const double *boundValue,
                       double *x);
