// The context's typed allocators chosen by element type, and a scoped work
// array from them: zero-filled, released when the scope ends, also when an
// allocation failure unwinds it.
#pragma once

#include <cstdint>

#include "context/alloc.h"

inline void allocArray(ZV_context *zc, int32_t **p, uint64_t n) { allocInts(zc, p, n); }
inline void allocArray(ZV_context *zc, int64_t **p, uint64_t n) { allocInt64s(zc, p, n); }
inline void allocArray(ZV_context *zc, double **p, uint64_t n) { allocDoubles(zc, p, n); }
inline void freeArray(int32_t **p) { freeInts(p); }
inline void freeArray(int64_t **p) { freeInt64s(p); }
inline void freeArray(double **p) { freeDoubles(p); }

template <typename T>
class WorkArray {
 public:
  // At least one element is allocated, so data() is never null.
  WorkArray(ZV_context *zc, int64_t n) {
    allocArray(zc, &data_, static_cast<uint64_t>(n > 0 ? n : 1));
  }
  ~WorkArray() { freeArray(&data_); }
  WorkArray(const WorkArray &) = delete;
  WorkArray &operator=(const WorkArray &) = delete;

  // Grows or shrinks to n elements (at least one), keeping the contents;
  // grown elements are not cleared.
  void resize(ZV_context *zc, int64_t n) { allocArray(zc, &data_, static_cast<uint64_t>(n > 0 ? n : 1)); }

  T *data() const { return data_; }
  T &operator[](int64_t i) const { return data_[i]; }

 private:
  T *data_ = nullptr;
};
