// Implied complementarity: quadratic constraints made of one bilinear term
// c x_a x_b whose side forces the product to be at most 0 while both
// variables are bounded below by 0 are removed and recorded (operation 12);
// the presolved problem carries each as a complementarity pair.
#include "presolve/techniques/implied_comp.h"

#include <algorithm>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "context/scratch_array.h"
#include "linalg/timers.h"
#include "linalg/tolerance.h"
#include "presolve/presolve_techniques.h"

namespace {

constexpr int kTimerSlotImpliedComp = 57;
constexpr int32_t kConQuadratic = 2;
constexpr int32_t kRemovedImpliedComp = 10;
constexpr double kExact = 0x1p-51;
constexpr double kNonzeroValue = 1e-8;

bool exactlyZero(double v) { return relativeEqual(v, 0.0, kExact) >= 1; }

bool liveVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] == 0; }

// The record of constraint k when it states a complementarity; sign 0 when
// it does not.
ImpliedCompRecord impliedPair(const ZV_context *zc, const QuadraticStore *q, int32_t k) {
  ImpliedCompRecord rec{k, -1, -1, 0, 0.0};
  const int64_t t = q->conStarts[k];
  const int32_t a = q->vars1[t], b = q->vars2[t];
  const double c = q->coefs[t];
  if (a == b || complementarityPaired(zc, a) || complementarityPaired(zc, b)) return rec;
  if (!liveVar(zc, a) || !liveVar(zc, b)) return rec;
  const double constant = zc->app_cConstants != nullptr ? zc->app_cConstants[k] : 0.0;
  const double side = c > 0 ? zc->app_cUpBnds[k] : zc->app_cLoBnds[k];
  if (c == 0.0 || !exactlyZero(side - constant)) return rec;
  if (!exactlyZero(zc->app_xLoBnds[a]) || !exactlyZero(zc->app_xLoBnds[b])) return rec;
  return ImpliedCompRecord{k, a, b, c > 0 ? 1 : -1, c};
}

}  // namespace

void presolveImpliedComplementarity(ZV_context *zc, PresolveData *pd) {
  timerStart(zc->timers, kTimerSlotImpliedComp);
  const int32_t m = zc->app_m;
  const ModelInstance *model = zc->model;
  const QuadraticStore *q = model != nullptr ? model->quadratic : nullptr;
  const int64_t quadratic = std::count(zc->app_cType, zc->app_cType + m, kConQuadratic);
  if (m == 0 || quadratic == 0 || q == nullptr || q->conStarts == nullptr) {
    timerAccumulate(zc->timers, kTimerSlotImpliedComp);
    return;
  }
  Scratch<int32_t> linearTerms(zc, m);
  std::fill(linearTerms.get(), linearTerms.get() + m, 0);
  if (const LinearStore *lin = model->linear; lin != nullptr) {
    for (int64_t e = 0; e < lin->nConTerms; ++e) ++linearTerms[lin->conRows[e]];
  }
  for (int32_t k = 0; k < m; ++k) {
    if (zc->app_cPresolveRemoved[k] != 0 || zc->app_cType[k] != kConQuadratic || linearTerms[k] != 0) continue;
    if (q->conStarts[k + 1] - q->conStarts[k] != 1) continue;
    const ImpliedCompRecord rec = impliedPair(zc, q, k);
    if (rec.sign == 0) continue;
    zc->app_cPresolveRemoved[k] = 1;
    zc->app_cPresolveType[k] = kRemovedImpliedComp;
    *static_cast<ImpliedCompRecord *>(reserveRecord(zc, pd, RECORDS_IMPLIED_COMP, m,
                                                    "      ->Resizing implied comp struct vector: %d -> %d\n")) = rec;
    commitRecord(pd, RECORDS_IMPLIED_COMP, PRESOLVE_OP_IMPLIED_COMP);
  }
  timerAccumulate(zc->timers, kTimerSlotImpliedComp);
}

void postsolveImpliedComp(ZV_context *zc, PresolveData * /*pd*/, const ImpliedCompRecord &rec, double *residual,
                          double *multipliers) {
  const double xa = zc->app_x[rec.firstVar], xb = zc->app_x[rec.secondVar];
  if (std::max({xa, xb, 0.0}) <= kNonzeroValue || rec.coef == 0.0) return;
  // v: the variable at (or nearer) 0, whose stationarity the constraint's
  // gradient c x_w restores.
  const bool aSmaller = xa < xb;
  const int32_t v = aSmaller ? rec.firstVar : rec.secondVar;
  const double xw = aSmaller ? xb : xa;
  const double slope = rec.coef * xw;
  multipliers[rec.cIndex] = -residual[v] / slope;
  residual[v] += multipliers[rec.cIndex] * slope;
}
