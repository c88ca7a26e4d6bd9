// Position of the first non-finite entry of a vector.
#pragma once

#include <cmath>
#include <cstdint>

// The first k in [0, n) with v[k] not finite, or -1.
inline int64_t firstNonFinite(const double *v, int64_t n) {
  for (int64_t k = 0; k < n; ++k) {
    if (!std::isfinite(v[k])) return k;
  }
  return -1;
}
