// Diagonal row and column scaling of the LP matrix: Ruiz equilibration
// (infinity norms) and l1 passes. A run succeeds or fails as a whole: a row
// or column whose norm leaves (1e-12, 1e12) leaves every factor at 1.
#pragma once

#include "auglag/pdlp_state.h"

enum PdlpScalingKind : int32_t {
  PDLP_SCALING_NONE = 10,
  PDLP_SCALING_RUIZ_CONVERGED = 11,  // up to 50 Ruiz passes, until the norms reach 1
  PDLP_SCALING_L1 = 12,              // one l1 pass
  PDLP_SCALING_RUIZ_TEN = 13,        // ten Ruiz passes
};

// One scaling run of the kind st->scalingKind on top of the current factors;
// free rows take no part. Returns false when the run failed.
bool pdlpScale(ZV_context *zc, PdlpState *st, const PdlpLp &lp);

// Visits every entry (i, j, a) of the rows that take part (all but free rows).
template <typename Visit>
void pdlpForEachEntry(const PdlpLp &lp, Visit visit) {
  for (int32_t i = 0; i < lp.m; ++i) {
    if (lp.conType[i] == 0) continue;
    const MatrixLine &line = lp.rows->lines[i];
    for (int64_t p = line.start; p < line.end; ++p) visit(i, lp.rows->minor[p], lp.rows->values[p]);
  }
}
