#include "io/mps_write_rows.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace {

// A range r >= 0 with base + sign * r == target in floating point, searched
// near |target - base|; false when none is close.
bool exactRange(double base, double target, double sign, double *range) {
  const double start = std::fabs(target - base);
  double up = start;
  double down = start;
  for (int step = 0; step <= 4; ++step) {
    for (double r : {up, down}) {
      if (r >= 0.0 && base + sign * r == target) {
        *range = r;
        return true;
      }
    }
    up = std::nextafter(up, DBL_MAX);
    down = std::nextafter(down, 0.0);
  }
  return false;
}

}  // namespace

// E for l = u, G without an upper bound, L otherwise; a ranged row is an L
// row (lower bound rhs - range) unless only a G row (upper bound rhs + range)
// gives its bounds back exactly.
MpsRowPlan mpsPlanRow(double l, double u, double k) {
  const double lo = l == -DBL_MAX ? l : l - k;
  const double up = u == DBL_MAX ? u : u - k;
  const bool ranged = l != -DBL_MAX && u != DBL_MAX;
  if (l == u) return {'E', up, ranged, 0.0};
  if (u == DBL_MAX) return {'G', lo, false, 0.0};
  if (!ranged) return {'L', up, false, 0.0};
  double range = 0.0;
  if (exactRange(up, lo, -1.0, &range)) return {'L', up, true, range};
  if (exactRange(lo, up, 1.0, &range)) return {'G', lo, true, range};
  return {'L', up, true, up - lo};
}

MpsRowPlans::MpsRowPlans(ZV_context *zc, int32_t m) : plans_(zc) {
  plans_.resize(m, MpsRowPlan{'E', 0.0, false, 0.0});
  for (int32_t i = 0; i < m; ++i) {
    plans_[i] = mpsPlanRow(zc->app_cLoBnds[i], zc->app_cUpBnds[i], zc->app_cConstants[i]);
  }
}
