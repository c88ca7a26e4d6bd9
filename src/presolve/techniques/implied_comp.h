// Implied complementarity: a constraint c x_a x_b <= 0 (c > 0) or >= 0
// (c < 0) over x_a, x_b >= 0 states x_a x_b = 0; it is removed and becomes
// a complementarity pair of the presolved problem (operation 12).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct ImpliedCompRecord {
  int32_t cIndex;     // the removed constraint
  int32_t firstVar;
  int32_t secondVar;
  int32_t sign;       // 1: c > 0 with the upper side, -1: c < 0 with the lower side
  double coef;        // c, the coefficient of the bilinear term
};

// The constraint's multiplier from the dual residual r of the variable at
// 0, which it then clears.
void postsolveImpliedComp(ZV_context *zc, PresolveData *pd, const ImpliedCompRecord &rec, double *residual,
                          double *multipliers);
