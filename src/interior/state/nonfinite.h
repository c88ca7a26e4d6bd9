// Non-finite entries of a computed step set to 0.
#pragma once

#include <cmath>
#include <cstdint>

// Sets the non-finite entries of v to 0; returns how many there were.
inline int32_t zeroNonFinite(double *v, int32_t n) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) {
      v[i] = 0.0;
      ++count;
    }
  }
  return count;
}
