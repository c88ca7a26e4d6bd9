// Ruiz and l1 passes over the LP matrix: each pass divides every column and
// row factor by the root of its scaled norm. Outcome: the factors and their
// reciprocals, or all factors 1 after a failed run.
#include "auglag/pdlp_scaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/scratch_array.h"

namespace {

constexpr int kRuizConvergedPasses = 50;
constexpr int kRuizTenPasses = 10;
constexpr double kNormFloor = 1e-12;
constexpr double kNormCeiling = 1e12;
constexpr double kConvergedNormTol = 0.001;

int passLimit(int32_t kind) {
  if (kind == PDLP_SCALING_RUIZ_CONVERGED) return kRuizConvergedPasses;
  if (kind == PDLP_SCALING_RUIZ_TEN) return kRuizTenPasses;
  return 1;
}

bool usableNorm(double norm) { return norm > kNormFloor && norm < kNormCeiling; }

// Divides each factor by the root of its norm; false at the first unusable
// norm. Lines whose kind is 0 (free rows) are left out.
bool divideByRootNorms(int32_t count, const double *norm, double *scale, const int32_t *kind) {
  for (int32_t k = 0; k < count; ++k) {
    if (kind != nullptr && kind[k] == 0) continue;
    if (!usableNorm(norm[k])) return false;
    scale[k] /= std::sqrt(norm[k]);
  }
  return true;
}

void resetToOne(PdlpState *st) {
  std::fill(st->rowScale, st->rowScale + st->m, 1.0);
  std::fill(st->rowScaleInv, st->rowScaleInv + st->m, 1.0);
  std::fill(st->colScale, st->colScale + st->n, 1.0);
  std::fill(st->colScaleInv, st->colScaleInv + st->n, 1.0);
  std::fill(st->slackRowScale, st->slackRowScale + st->nSlack, 1.0);
  std::fill(st->slackRowScaleInv, st->slackRowScaleInv + st->nSlack, 1.0);
}

}  // namespace

bool pdlpScale(ZV_context *zc, PdlpState *st, const PdlpLp &lp) {
  const int32_t kind = st->scalingKind;
  if (kind == PDLP_SCALING_NONE) return true;
  const bool l1 = kind == PDLP_SCALING_L1;
  Scratch<double> colNorm(zc, lp.n), rowNorm(zc, lp.m);
  bool ok = true;
  for (int pass = 0; ok && pass < passLimit(kind); ++pass) {
    std::fill(colNorm.get(), colNorm.get() + lp.n, 0.0);
    std::fill(rowNorm.get(), rowNorm.get() + lp.m, 0.0);
    pdlpForEachEntry(lp, [&](int32_t i, int32_t j, double a) {
      const double v = std::fabs(a * st->rowScale[i] * st->colScale[j]);
      colNorm[j] = l1 ? colNorm[j] + v : std::max(colNorm[j], v);
      rowNorm[i] = l1 ? rowNorm[i] + v : std::max(rowNorm[i], v);
    });
    ++st->numMv;
    ok = divideByRootNorms(lp.n, colNorm.get(), st->colScale, nullptr) &&
         divideByRootNorms(lp.m, rowNorm.get(), st->rowScale, lp.conType);
    if (ok && kind == PDLP_SCALING_RUIZ_CONVERGED) {
      double smallestRow = DBL_MAX, smallestCol = DBL_MAX;
      for (int32_t j = 0; j < lp.n; ++j) smallestCol = std::min(smallestCol, colNorm[j]);
      for (int32_t i = 0; i < lp.m; ++i) {
        if (lp.conType[i] != 0) smallestRow = std::min(smallestRow, rowNorm[i]);
      }
      if (smallestRow == DBL_MAX) smallestRow = 1.0;  // no row takes part
      if (std::fabs(smallestRow - 1.0) <= kConvergedNormTol && std::fabs(smallestCol - 1.0) <= kConvergedNormTol) {
        break;
      }
    }
  }
  if (!ok) {
    resetToOne(st);
    return false;
  }
  for (int32_t i = 0; i < lp.m; ++i) st->rowScaleInv[i] = 1.0 / st->rowScale[i];
  for (int32_t j = 0; j < lp.n; ++j) st->colScaleInv[j] = 1.0 / st->colScale[j];
  for (int32_t k = 0; k < st->nSlack; ++k) {
    st->slackRowScale[k] = st->rowScale[st->slackRow[k]];
    st->slackRowScaleInv[k] = st->rowScaleInv[st->slackRow[k]];
  }
  return true;
}
