// Array helpers of the presolved-problem set-up: blocks are made afresh
// (zero-filled, never of zero length) or as copies of application arrays.
#pragma once

#include <algorithm>
#include <cstdint>

#include "context/alloc.h"

namespace presolved {

inline uint64_t blockSize(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 1)); }

inline void alloc(ZV_context *zc, int32_t **p, uint64_t n) { allocInts(zc, p, n); }
inline void alloc(ZV_context *zc, int64_t **p, uint64_t n) { allocInt64s(zc, p, n); }
inline void alloc(ZV_context *zc, double **p, uint64_t n) { allocDoubles(zc, p, n); }
inline void release(int32_t **p) { freeInts(p); }
inline void release(int64_t **p) { freeInt64s(p); }
inline void release(double **p) { freeDoubles(p); }

// *p := a new block of n entries, each `fill`.
template <typename T>
void fresh(ZV_context *zc, T **p, int64_t n, T fill = T{}) {
  release(p);
  alloc(zc, p, blockSize(n));
  std::fill(*p, *p + n, fill);
}

// *p := a new block of n entries whose first `copied` come from src (the
// rest `fill`); with src NULL the block is released instead.
template <typename T>
void copyOf(ZV_context *zc, T **p, const T *src, int64_t n, int64_t copied, T fill = T{}) {
  if (src == nullptr) {
    release(p);
    return;
  }
  fresh(zc, p, n, fill);
  std::copy(src, src + std::min(n, copied), *p);
}

// The block grown to n entries; entries from `from` on become `fill`.
template <typename T>
void regrow(ZV_context *zc, T **p, int64_t n, int64_t from, T fill = T{}) {
  alloc(zc, p, blockSize(n));
  std::fill(*p + std::min(from, n), *p + n, fill);
}

}  // namespace presolved
