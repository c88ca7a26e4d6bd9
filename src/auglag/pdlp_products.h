// Products of the primal-dual LP iteration with the scaled matrix
// K~ = [D_row A D_col, S] (S: +1 in an upper-only row's slack column, -1 in
// a lower-only or ranged row's). Each call makes one pass over A (counted in
// numMv); free rows get a zero residual.
#pragma once

#include "auglag/pdlp_state.h"

constexpr int kTimerSlotPdlpProducts = 66;

// ax = A x for x = d_col xs (the n variables).
void pdlpMultiply(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *xs, double *ax);
// gx = c~ + K~^T ys: d_col (c + A^T (d_row ys)) for the variables, the
// signed row multiplier for a slack entry.
void pdlpPrimalGradient(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *ys, double *gx);
// gy = K~ xs - b~.
void pdlpDualResidual(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *xs, double *gy);
// At the extrapolated point xbar = xnew + dxs, from one product A xnew and
// axCache (A at the point before the step): ax = A xnew, adx = ax - axCache,
// gy = d_row (ax + adx - b) + S xbar.
void pdlpExtrapolatedResidual(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *dxs,
                              const double *xnew, double *xbar, double *gy, double *adx, double *ax);
