// Conversions of primal-dual LP points between the LP's own units and the
// scaled space of the iteration: x~ = x / d_col, slack s~ = s d_row,
// y~ = y / d_row, bound multiplier z~ = z d_col.
#pragma once

#include "auglag/pdlp_state.h"

// pointLen entries; positions beyond the slack entries become 0.
void pdlpScalePoint(const PdlpState *st, const double *x, double *xs);
void pdlpUnscalePoint(const PdlpState *st, const double *xs, double *x);
// multLen entries.
void pdlpScaleMult(const PdlpState *st, const double *y, double *ys);
void pdlpUnscaleMult(const PdlpState *st, const double *ys, double *y);
// pdlpScaleMult, then the entries of free rows set to 0.
void pdlpScaleMultZeroFree(const PdlpState *st, const PdlpLp &lp, const double *y, double *ys);

// Squared 2-norms of a displacement in scaled space: *dx2 over the pointLen
// primal entries, *dy2 over the m row multipliers.
void pdlpScaledDisplacement(const PdlpState *st, const double *step, const double *multStep, double *dx2,
                            double *dy2);
