// The Gomory cut of one row of the KKT inverse: the row over the iterate
// (presolved variables, then slacks of inequality and bound rows) is
// rounded, then every slack s_i is replaced through its row of the barrier
// Jacobian, s_i = a_i . (x - x*) + s*_i + r_i (r the barrier residual).
// Outcome 0 with the cut over the presolved variables, or 1 when the
// rounding fails.
#include <cfloat>

#include "cuts/gomory_cuts.h"
#include "cuts/gomory_kkt.h"
#include "interior/state/barrier_state.h"

int CUTSgomoryFromKktRow(ZV_context *ctx, const double row[], const int32_t colTypes[], double cut[], double beta,
                         double *rhs) {
  const BarrierState *bs = ctx->barrierState;
  const int32_t n = ctx->pre_n, nv = bs->numVars, np = bs->numPrimal;
  WorkArray<double> lo(ctx, np), up(ctx, np), g(ctx, np);
  WorkArray<int32_t> isInt(ctx, np);
  for (int32_t p = 0; p < np; ++p) {
    lo[p] = p < n ? ctx->pre_xLoBnds[p] : 0.0;
    up[p] = p < n ? ctx->pre_xUpBnds[p] : DBL_MAX;
    isInt[p] = p < n ? colTypes[p] : 0;
  }
  double r = 0.0;
  if (CUTSgomoryRound(np, row, lo.data(), up.data(), isInt.data(), beta, ctx->options.bndrange, g.data(), &r) != 0) {
    return 1;
  }
  // The slack of each row, from its entry in the Jacobian.
  WorkArray<int32_t> slackOf(ctx, bs->numDual);
  std::fill(slackOf.data(), slackOf.data() + bs->numDual, -1);
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    if (bs->jacCol[k] >= nv) slackOf[bs->jacRow[k]] = bs->jacCol[k];
  }
  for (int32_t p = 0; p < n; ++p) cut[p] = g[p];
  const double *x = bs->x;
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int32_t i = bs->jacRow[k], p = bs->jacCol[k], s = slackOf[i];
    if (s < 0 || p >= nv) continue;
    const double e = g[s], a = bs->jacValues[k];
    cut[p] += e * a;
    r += e * a * x[p];
  }
  for (int32_t i = 0; i < bs->numDual; ++i) {
    const int32_t s = slackOf[i];
    if (s >= 0) r -= g[s] * (x[s] + bs->conResid[i]);
  }
  *rhs = r;
  return 0;
}
