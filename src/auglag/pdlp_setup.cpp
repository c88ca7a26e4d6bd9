/*
 * Fills in the scale factors, right-hand sides, primal weight and step size of a run, and later
 * rebalances the weight between periods. The order in pdlpSetUp matters: pdlpInitPrimalWeight and
 * pdlpInitStepSize read the factors that pdlpScale leaves in the record, and the weight also needs
 * the sides written by pdlpSetRhs. The stored sides stay unscaled; the factors are applied where a
 * norm or maximum is taken.
 */
#include "auglag/pdlp_setup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "auglag/pdlp_convert.h"
#include "auglag/pdlp_scaling.h"
#include "presolve/problem/classify.h"

namespace {

constexpr double kTinyEntry = 0.001;
constexpr double kStepWithoutEntries = 0.9;
constexpr double kWeightNormFloor = 1e-5;
// The largest double below 1e5.
constexpr double kWeightNormCeiling = 99999.99999999999;

}  // namespace

void pdlpSetRhs(PdlpState *st, const PdlpLp &lp) {
  for (int32_t i = 0; i < lp.m; ++i) {
    const int32_t kind = lp.conType[i];
    st->rhs[i] = kind == BOUND_FREE ? 0.0 : kind == BOUND_UPPER ? lp.cUpper[i] : lp.cLower[i];
  }
}

double pdlpInitStepSize(PdlpState *st, const PdlpLp &lp) {
  double largest = 0.0;
  pdlpForEachEntry(lp, [&](int32_t i, int32_t j, double a) {
    largest = std::max(largest, std::fabs(a * st->rowScale[i] * st->colScale[j]));
  });
  ++st->numMv;
  // A largest scaled entry of 4 gives a step of 0.25. If all rows are free, no entry is visited,
  // largest stays 0 and the step is 1.
  return largest < kTinyEntry ? 1.0 : 1.0 / largest;
}

double pdlpInitPrimalWeight(const PdlpState *st, const PdlpLp &lp) {
  double b = 0.0, c = 0.0;
  for (int32_t i = 0; i < lp.m; ++i) b += std::pow(st->rowScale[i] * st->rhs[i], 2);
  b = std::sqrt(b);
  // Keeps the quotient below from dividing by a norm at or near zero.
  if (b <= kWeightNormFloor) return 1.0;
  for (int32_t j = 0; j < lp.n; ++j) c += std::pow(lp.objGrad[j] * st->colScale[j], 2);
  c = std::sqrt(c);
  return c > kWeightNormFloor ? c / b : 1.0;
}

void pdlpSetUp(ZV_context *zc, PdlpState *st, const PdlpLp &lp) {
  st->scalingKind = PDLP_SCALING_RUIZ_TEN;
  st->stepRule = kPdlpStepRuleAdaptive;
  st->primalWeightUpdate = 1;
  pdlpScale(zc, st, lp);
  if (st->scalingKind == PDLP_SCALING_RUIZ_TEN) {
    st->scalingKind = PDLP_SCALING_L1;
    pdlpScale(zc, st, lp);
    st->scalingKind = PDLP_SCALING_RUIZ_TEN;
  }
  // Must come before pdlpInitStepSize, whose pass over the entries is then counted as the first.
  st->numMv = 0;
  st->isAvrg = 0;
  st->optGap = DBL_MAX;
  pdlpSetRhs(st, lp);
  st->pweight = pdlpInitPrimalWeight(st, lp);
  st->nu = lp.rows->nnz > 0 ? pdlpInitStepSize(st, lp) : kStepWithoutEntries;
}

void pdlpUpdatePrimalWeight(PdlpState *st, const double *step, const double *multStep) {
  if (st->primalWeightUpdate != 1) return;
  double dx2 = 0.0, dy2 = 0.0;
  pdlpScaledDisplacement(st, step, multStep, &dx2, &dy2);
  const double dx = std::sqrt(dx2), dy = std::sqrt(dy2);
  auto inRange = [](double v) { return v > kWeightNormFloor && v < kWeightNormCeiling; };
  if (!inRange(dx) || !inRange(dy)) return;
  // The logarithms give the square root of weight times dy / dx: weight 1 and ratio 4 give 2.
  st->pweight = std::exp((std::log(dy / dx) + std::log(st->pweight)) / 2.0);
}
