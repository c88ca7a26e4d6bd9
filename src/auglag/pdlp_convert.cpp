/*
 * Applies the diagonal scaling factors to points and multipliers, entry by entry. Two walkers fix
 * the vector layouts, and each conversion only picks which factor arrays to pass, so scaling and
 * unscaling are the same walk with reciprocal arrays. Bound multipliers scale opposite to their
 * variables, which keeps products: with colScale 2, x = 6 becomes 3, z = 5 becomes 10, and x z
 * stays 30.
 */
#include "auglag/pdlp_convert.h"

#include "presolve/problem/classify.h"

namespace {

// The factor that takes primal entry k of the LP into scaled space.
template <typename F>
void forEachPrimalFactor(const PdlpState *st, const double *rowFactor, const double *colFactor, F f) {
  for (int32_t j = 0; j < st->n; ++j) f(j, colFactor[j]);
  // Here rowFactor is indexed by slack number, so callers pass the slackRowScale arrays; the dual
  // walker below indexes its rowFactor by row.
  for (int32_t k = 0; k < st->nSlack; ++k) f(st->n + k, rowFactor[k]);
  for (int32_t k = st->n + st->nSlack; k < st->pointLen; ++k) f(k, 0.0);
}

template <typename F>
void forEachDualFactor(const PdlpState *st, const double *rowFactor, const double *colFactor, F f) {
  for (int32_t i = 0; i < st->m; ++i) f(i, rowFactor[i]);
  for (int32_t j = 0; j < st->n; ++j) f(st->m + j, colFactor[j]);
}

}  // namespace

void pdlpScalePoint(const PdlpState *st, const double *x, double *xs) {
  forEachPrimalFactor(st, st->slackRowScale, st->colScaleInv, [&](int32_t k, double d) { xs[k] = x[k] * d; });
}

void pdlpUnscalePoint(const PdlpState *st, const double *xs, double *x) {
  forEachPrimalFactor(st, st->slackRowScaleInv, st->colScale, [&](int32_t k, double d) { x[k] = xs[k] * d; });
}

void pdlpScaleMult(const PdlpState *st, const double *y, double *ys) {
  forEachDualFactor(st, st->rowScaleInv, st->colScale, [&](int32_t k, double d) { ys[k] = y[k] * d; });
}

void pdlpScaleMultZeroFree(const PdlpState *st, const PdlpLp &lp, const double *y, double *ys) {
  pdlpScaleMult(st, y, ys);
  // Only the m row entries are touched; the bound multipliers behind them keep their scaled
  // values.
  for (int32_t i = 0; i < st->m; ++i) ys[i] = lp.conType[i] == BOUND_FREE ? 0.0 : ys[i];
}

void pdlpUnscaleMult(const PdlpState *st, const double *ys, double *y) {
  forEachDualFactor(st, st->rowScale, st->colScaleInv, [&](int32_t k, double d) { y[k] = ys[k] * d; });
}

void pdlpScaledDisplacement(const PdlpState *st, const double *step, const double *multStep, double *dx2,
                            double *dy2) {
  *dx2 = *dy2 = 0.0;
  forEachPrimalFactor(st, st->slackRowScale, st->colScaleInv, [&](int32_t k, double d) {
    const double v = step[k] * d;
    *dx2 += v * v;
  });
  // Stops at m, so the bound multipliers in multStep do not count.
  for (int32_t i = 0; i < st->m; ++i) {
    const double v = multStep[i] * st->rowScaleInv[i];
    *dy2 += v * v;
  }
}
