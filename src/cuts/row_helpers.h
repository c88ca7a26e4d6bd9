// The threshold below which the cut code takes a coefficient, a remainder or
// a difference for zero, and two helpers on sparse rows.
#pragma once

#include <cfloat>
#include <cstdint>

#include "linalg/tolerance.h"

constexpr double kCutsZero = DBL_EPSILON;  // 2^-52

// True when every coefficient equals 0 (relativeEqual, exact against 0).
inline bool cutsAllZero(const double coefs[], int64_t nnz) {
  for (int64_t k = 0; k < nnz; ++k) {
    if (relativeEqual(coefs[k], 0.0, kCutsZero) == 0) return false;
  }
  return true;
}

// The row's activity sum coefs[k] x[cols[k]].
inline double cutsActivity(int64_t nnz, const int32_t cols[], const double coefs[], const double x[]) {
  double activity = 0.0;
  for (int64_t k = 0; k < nnz; ++k) activity += coefs[k] * x[cols[k]];
  return activity;
}
