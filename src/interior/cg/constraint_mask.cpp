// The masked gradient direction of the direct normal step: the rows that
// must not move under the feasible mode, honoured bounds and elastic
// variables are taken out of A A^T c.
#include <algorithm>

#include "interior/state/barrier_state.h"
#include "interior/cg/normal_step.h"
#include "linalg/sparse_products.h"
#include "linalg/work_array.h"
#include "zorvan.h"

namespace {

// Computes the negated product A A^T c for the direct normal step and zeroes the rows that must
// stay put. The code relies on one row order: equalities, inequalities, fixed variables from
// numConRows on, then variable bounds. The mask depends on the feasible mode, on honoured bounds
// and on elastic variables, whose indices run from pre_n up to penaltyVarsEnd.
bool honoursBounds(const BarrierState *bs, const ZV_context *zc, int32_t var) {
  return var >= 0 && var < zc->pre_n && bs->varHonorBounds != nullptr && bs->varHonorBounds[var] != 0;
}

bool elastic(const BarrierState *bs, const ZV_context *zc, int32_t var) {
  return var >= zc->pre_n && var < bs->penaltyVarsEnd;
}

}  // namespace

bool normalStepMasked(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  const bool feasible = bs->feasMode != 0;
  // This is a broad test on modes, not on rows: an active penalty or complementarity is enough,
  // even if applyConstraintMask then finds no row to clear.
  return (bs->feasModeAllowed != 0 && feasible && (bs->numEqRows > 0 || bs->numFixed > 0)) ||
         (bs->conHonorBnds != 0 && feasible) ||
         (zc->resolvedHonorbnds == ZV_HONORBNDS_ALWAYS && bs->numConRows > 0) || bs->penaltyActive != 0 ||
         bs->hasComplementarity != 0;
}

void applyConstraintMask(ZV_context *zc, double *rows) {
  const BarrierState *bs = zc->barrierState;
  const bool feasible = bs->feasMode != 0;
  const bool allowed = bs->feasModeAllowed != 0;
  const int32_t ineqBegin = bs->numEqRows, ineqEnd = bs->numEqRows + bs->numIneqRows;
  if (feasible) {
    // Either the whole inequality block is cleared, or just the rows of constraints marked with 1.
    // The range check on the mapped row leaves equality rows alone.
    if (allowed) {
      std::fill(rows + ineqBegin, rows + ineqEnd, 0.0);
    } else {
      for (int32_t i = 0; zc->pre_cHonorBnds != nullptr && i < zc->pre_m; ++i) {
        const int32_t row = bs->conRow[i];
        if (row >= ineqBegin && row < ineqEnd && zc->pre_cHonorBnds[i] == 1) rows[row] = 0.0;
      }
    }
  }
  for (int32_t k = 0; k < bs->numFixed; ++k) {
    if (honoursBounds(bs, zc, bs->fixedVar[k])) rows[bs->numConRows + k] = 0.0;
  }
  const int32_t boundBegin = bs->numConRows + bs->numFixed;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    const int32_t var = bs->boundVar[k];
    // Honoured and elastic variables lose their bound rows in any mode; the other bound rows only
    // when the feasible mode is both on and allowed.
    if ((allowed && feasible) || honoursBounds(bs, zc, var) || elastic(bs, zc, var)) rows[boundBegin + k] = 0.0;
  }
}

void maskedConstraintGradient(ZV_context *zc, const double *c, double *atc, double *s) {
  const BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  if (nd == 0) {
    std::fill(atc, atc + np, 0.0);
    return;
  }
  // For the single row A = (1, 2) and c = 3, atc is (3, 6), the product with A is 15 and s becomes
  // -15. Only s is masked; atc keeps the full gradient.
  cooMatTransVec(zc, 0, np, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, c, atc);
  cooMatVec(zc, 0, 0, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, atc, s);
  applyConstraintMask(zc, s);
  for (int32_t i = 0; i < nd; ++i) s[i] = -s[i];
}
