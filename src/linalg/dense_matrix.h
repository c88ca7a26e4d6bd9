// Addressing helpers of the dense factorisations: element (i, j), 0-based,
// of a column-major matrix with leading dimension ld.
#pragma once

#include <cstdint>

template <typename T>
inline T *elem(T *a, int ld, int i, int j) {
  return a + i + int64_t(j) * ld;
}

inline int imax(int a, int b) { return a > b ? a : b; }
inline int imin(int a, int b) { return a < b ? a : b; }
