// Deep copies of arrays into a context that is filled from another one (a
// clone from its parent): each copy is a block of its own from the typed
// allocators of the receiving context, so nothing is shared.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "context/alloc.h"

// *dst := a zero-filled block of max(allocated, 1) elements holding the first
// `count` elements of src; nothing when src is NULL. An old *dst is freed.
template <typename T>
void copyArray(ZV_context *zc, T **dst, const T *src, int64_t count, int64_t allocated) {
  if (src == nullptr) return;
  std::free(*dst);
  *dst = nullptr;
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(T) * static_cast<uint64_t>(std::max<int64_t>(allocated, 1)));
  *dst = static_cast<T *>(block);
  if (count > 0) std::copy(src, src + count, *dst);
}

template <typename T>
void copyArray(ZV_context *zc, T **dst, const T *src, int64_t count) {
  copyArray(zc, dst, src, count, count);
}

// *dst := a list of its own holding copies of the `count` arrays of `length`
// elements in src, *dstCount := count; nothing when src is NULL.
template <typename T>
void copyArrayList(ZV_context *zc, T ***dst, int32_t *dstCount, T *const *src, int32_t count, int64_t length) {
  if (src == nullptr) return;
  copyArray(zc, dst, src, 0, count);
  *dstCount = count;
  for (int32_t k = 0; k < count; ++k) copyArray(zc, &(*dst)[k], src[k], length);
}

// A zero-filled block of max(count, 1) elements in *dst when src exists: for
// value arrays that the receiving context computes itself.
template <typename T>
void sizeLike(ZV_context *zc, T **dst, const T *src, int64_t count) {
  copyArray(zc, dst, src, 0, count);
}
