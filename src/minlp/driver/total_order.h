// A strict weak order on doubles that also places NaN: every number before
// NaN, all NaNs equivalent. Orders built on it stay strict weak orders when
// values are not numbers, which the solution pool and the cut sets need.
#pragma once

#include <cmath>

namespace zorvan {

inline bool total_less(double a, double b) {
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b;
}

// -1, 0 or 1 as a is before, equivalent to or after b.
inline int total_compare(double a, double b) {
  if (total_less(a, b)) return -1;
  return total_less(b, a) ? 1 : 0;
}

}  // namespace zorvan
