/*
 * Forms the matrix products with A left unscaled, applying the row and column factors on the fly.
 * A x walks the columns and A^T y the rows, each scattering into its output. Both residuals go
 * through pdlpMultiply, which also does their counting in numMv, and finishResidual then adds the
 * row scale, right-hand side and slacks.
 */
#include "auglag/pdlp_products.h"

#include <algorithm>

#include "auglag/auglag_debug_files.h"
#include "linalg/timers.h"
#include "presolve/problem/classify.h"

namespace {

// Times a product into its slot while the option debug is 1.
class ProductTiming : public AugLagrSlotTiming {
 public:
  explicit ProductTiming(ZV_context *zc) : AugLagrSlotTiming(zc, kTimerSlotPdlpProducts) {}
};

// gy = d_row (axb - b) + S slacks, in place when gy is axb.
void finishResidual(const PdlpState *st, const PdlpLp &lp, const double *axb, const double *slacks, double *gy) {
  for (int32_t i = 0; i < lp.m; ++i) {
    // Each entry is read before it is overwritten, which is what allows gy to be axb. The slacks
    // come afterwards because this loop assigns, and they take no row factor since they are
    // already scaled.
    gy[i] = lp.conType[i] == BOUND_FREE ? 0.0 : st->rowScale[i] * (axb[i] - st->rhs[i]);
  }
  for (int32_t k = 0; k < st->nSlack; ++k) gy[st->slackRow[k]] += st->slackSign[k] * slacks[st->n + k];
}

}  // namespace

void pdlpMultiply(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *xs, double *ax) {
  const ProductTiming timing(zc);
  std::fill(ax, ax + lp.m, 0.0);
  const CompressedMatrix *a = lp.cols;
  for (int32_t j = 0; j < lp.n; ++j) {
    // Only the column factor goes in: ax stays in the rows' own units, as finishResidual expects.
    const double xj = st->colScale[j] * xs[j];
    if (xj == 0.0) continue;
    for (int64_t p = a->lines[j].start; p < a->lines[j].end; ++p) ax[a->minor[p]] += a->values[p] * xj;
  }
  ++st->numMv;
}

void pdlpPrimalGradient(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *ys, double *gx) {
  const ProductTiming timing(zc);
  std::fill(gx, gx + st->pointLen, 0.0);
  const CompressedMatrix *a = lp.rows;
  for (int32_t i = 0; i < lp.m; ++i) {
    const double yi = lp.conType[i] == BOUND_FREE ? 0.0 : st->rowScale[i] * ys[i];
    if (yi == 0.0) continue;
    for (int64_t p = a->lines[i].start; p < a->lines[i].end; ++p) gx[a->minor[p]] += a->values[p] * yi;
  }
  for (int32_t j = 0; j < lp.n; ++j) gx[j] = st->colScale[j] * (lp.objGrad[j] + gx[j]);
  // Slacks carry no objective term; positions past them keep the 0 from the fill.
  for (int32_t k = 0; k < st->nSlack; ++k) gx[st->n + k] = st->slackSign[k] * ys[st->slackRow[k]];
  ++st->numMv;
}

void pdlpDualResidual(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *xs, double *gy) {
  pdlpMultiply(zc, st, lp, xs, gy);
  finishResidual(st, lp, gy, xs, gy);
}

void pdlpExtrapolatedResidual(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *dxs,
                              const double *xnew, double *xbar, double *gy, double *adx, double *ax) {
  pdlpMultiply(zc, st, lp, xnew, ax);
  for (int32_t i = 0; i < lp.m; ++i) {
    // axCache must still belong to the point before the step, so it may change only once a step is
    // accepted. With 5 cached and 7 new, adx is 2 and gy starts from 9, the product at the
    // extrapolated point.
    adx[i] = ax[i] - st->axCache[i];
    gy[i] = ax[i] + adx[i];
  }
  for (int32_t k = 0; k < st->pointLen; ++k) xbar[k] = xnew[k] + dxs[k];
  finishResidual(st, lp, gy, xbar, gy);
}
