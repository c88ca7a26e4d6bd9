/*
 * Records which side presolve fixed an inequality at, and in postsolve replaces a row multiplier
 * of the wrong sign by zero, shifting its share of the dual residual to the bound multipliers.
 */
#include "presolve/postsolve/fixed_side_records.h"

#include "output/message.h"
#include "presolve/presolve_deductions.h"

namespace {

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

}  // namespace

int addFixedSideRecord(ZV_context *zc, PresolveData *pd, int32_t row, bool upperSide) {
  if (pd->recordOps == 0) return 0;
  *static_cast<FixedSideRecord *>(reserveRecord(zc, pd, RECORDS_FIXED_SIDE, zc->app_m,
                                                "      ->Resizing fixed side vector: %d -> %d\n")) =
      FixedSideRecord{row, upperSide ? 1 : 0};
  return commitRecord(pd, RECORDS_FIXED_SIDE, PRESOLVE_OP_FIXED_SIDE);
}

void postsolveFixedSide(ZV_context *zc, const FixedSideRecord &rec, double *lambda) {
  const int32_t i = rec.row, m = zc->app_m;
  if (verbose(zc)) {
    logMessage(zc, "  ->pFixedSide: %s at its %s side, l=%g\n", conLabel(zc, i).text,
               rec.upperSide == 1 ? "upper" : "lower", lambda[i]);
  }
  // Minimising, an upper side takes a multiplier >= 0, a lower one <= 0.
  const double sigma = zc->objGoal == 0 ? 1.0 : -1.0;
  const double w = sigma * lambda[i];
  if (rec.upperSide == 1 ? w >= 0.0 : w <= 0.0) return;
  const double excess = lambda[i];
  lambda[i] = 0.0;
  // c + J' lambda + z stays as it was: J_ij excess goes to z_j.
  for (int64_t p = zc->app_jacRowStarts[i]; p < zc->app_jacRowStarts[i + 1]; ++p) {
    // Bound multipliers start at offset m. With J_ij = 3 and excess = -2, z_j gains -6, exactly
    // what J' lambda lost in column j when the row multiplier became 0.
    lambda[m + zc->app_jacIndexVars[p]] += zc->app_jac[p] * excess;
  }
}
