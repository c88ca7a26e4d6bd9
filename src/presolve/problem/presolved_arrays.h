// Array helpers of the presolved-problem set-up: blocks are made afresh
// (zero-filled, never of zero length) or as copies of application arrays.
#pragma once

#include <algorithm>
#include <cstdint>

#include "linalg/work_array.h"

namespace presolved {

inline uint64_t blockSize(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 1)); }

// *p := a new block of n entries, each `fill`.
template <typename T>
void fresh(ZV_context *zc, T **p, int64_t n, T fill = T{}) {
  freeArray(p);
  allocArray(zc, p, blockSize(n));
  std::fill(*p, *p + n, fill);
}

// *p := a new block of n entries whose first `copied` come from src (the
// rest `fill`); with src NULL the block is released instead.
template <typename T>
void copyOf(ZV_context *zc, T **p, const T *src, int64_t n, int64_t copied, T fill = T{}) {
  if (src == nullptr) {
    freeArray(p);
    return;
  }
  fresh(zc, p, n, fill);
  std::copy(src, src + std::min(n, copied), *p);
}

// The block grown to n entries; entries from `from` on become `fill`.
template <typename T>
void regrow(ZV_context *zc, T **p, int64_t n, int64_t from, T fill = T{}) {
  allocArray(zc, p, blockSize(n));
  std::fill(*p + std::min(from, n), *p + n, fill);
}

}  // namespace presolved
