// Integer rounding of a point for the mixed-integer and multistart callers:
// components clamped into their bounds, integer and binary variables moved
// to the nearer integer the bounds allow (a tie goes to the floor), and the
// largest step over the integer variables.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_loop_helpers.h"

double maxIntegerStep(const ZV_context *zc, const double *d) {
  double largest = 0.0;
  for (int32_t j = 0; zc->pre_xType != nullptr && j < zc->pre_n; ++j) {
    if (integerVariableType(zc->pre_xType[j])) largest = std::max(largest, std::fabs(d[j]));
  }
  return largest;
}

int roundToIntegerPoint(int inPlace, int32_t n, const int32_t *types, const double *lo, const double *up,
                        double *x) {
  bool changed = false;
  for (int32_t j = 0; j < n; ++j) {
    if (x[j] < lo[j]) {
      if (inPlace != 0) x[j] = lo[j];
      changed = true;
    }
    if (x[j] > up[j]) {
      if (inPlace != 0) x[j] = up[j];
      changed = true;
    }
    if (!integerVariableType(types[j])) continue;
    const double below = std::floor(x[j]), above = std::ceil(x[j]);
    if (below == x[j]) continue;
    changed = true;
    if (inPlace == 0) continue;
    if (above - x[j] < x[j] - below) {
      x[j] = above > up[j] ? below : above;
    } else {
      x[j] = below < lo[j] ? above : below;
    }
  }
  return changed ? -1 : 0;
}
