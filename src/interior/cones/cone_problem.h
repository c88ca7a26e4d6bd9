// What cone identification and the norm reformulation read of the presolved
// problem: the application constraint of each presolved row, the linear
// terms of a row with kept variables, the bound a norm term induces, and
// the checks of the norm constraints with their failure codes.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/scratch_array.h"

struct L2NormStructure;

class ConeProblem {
 public:
  explicit ConeProblem(ZV_context *zc);
  // Application constraint of presolved row p (-1 for none).
  int32_t appCon(int32_t p) const { return appCon_[p]; }
  // Linear terms of presolved row p whose variable is kept and whose coefficient is nonzero.
  int32_t linearCount(int32_t p) const { return linearCount_[p]; }
  // fn(presolved variable, coefficient) over those terms, in store order.
  template <typename Fn>
  void forEachLinearTerm(int32_t p, Fn &&fn) const;
  // Presolved upper bound of p (unscaled) minus the constant of its application constraint.
  double inducedUpperBound(int32_t p) const;
  // Presolved row of a norm term, or -1 when it has none.
  int32_t rowOf(const L2NormStructure *term) const;
  // 0, or -507 (two norm terms on one row, a finite lower bound, a norm term
  // without a presolved row or variable) or -204 (a negative induced upper
  // bound without linear terms, with its message) after marking the solve
  // failed; *bound receives the induced upper bound. termsOnRow: norm
  // terms of each presolved row.
  int checkNormTerm(const L2NormStructure *term, const int32_t *termsOnRow, double *bound) const;
  // Norm terms of each presolved row into counts (pre_m entries).
  void countNormTerms(int32_t *counts) const;

 private:
  ZV_context *zc_;
  Scratch<int32_t> appCon_;
  Scratch<int32_t> linearCount_;
};

// Marks the solve finished with `code` and the sticky error; returns code.
int failConeSolve(ZV_context *zc, int code);
// The scale factor of presolved row p, or 1 when scaling is off.
double coneRowScale(const ZV_context *zc, int32_t p);

template <typename Fn>
void ConeProblem::forEachLinearTerm(int32_t p, Fn &&fn) const {
  const int32_t a = appCon_[p];
  const LinearStore *ls = zc_->model != nullptr ? zc_->model->linear : nullptr;
  if (a < 0 || ls == nullptr) return;
  // The finalised terms are listed by row; without row starts every term is looked at.
  const bool byRow = ls->conRowStarts != nullptr;
  const int64_t begin = byRow ? ls->conRowStarts[a] : 0, end = byRow ? ls->conRowStarts[a + 1] : ls->nConTerms;
  for (int64_t k = begin; k < end; ++k) {
    if (ls->conRows[k] != a || ls->conCoefs[k] == 0.0) continue;
    const int32_t v = zc_->app_xPresolveMap[ls->conCols[k]];
    if (v >= 0) fn(v, ls->conCoefs[k]);
  }
}
