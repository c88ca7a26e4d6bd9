// Work arrays of the sparse kernels: zero-filled blocks from the context's
// typed allocators (none for zero entries), released when the owner goes out
// of scope, also when an allocation further on throws.
#pragma once

#include <cstdint>

#include "context/alloc.h"

inline void allocWork(ZV_context *zc, int32_t **p, uint64_t n) {
  allocInts(zc, p, n);
}
inline void allocWork(ZV_context *zc, int64_t **p, uint64_t n) {
  allocInt64s(zc, p, n);
}
inline void allocWork(ZV_context *zc, double **p, uint64_t n) {
  allocDoubles(zc, p, n);
}
inline void freeWork(int32_t **p) {
  freeInts(p);
}
inline void freeWork(int64_t **p) {
  freeInt64s(p);
}
inline void freeWork(double **p) {
  freeDoubles(p);
}

template <typename T>
class SparseWork {
 public:
  SparseWork(ZV_context *zc, uint64_t n) {
    if (n > 0) allocWork(zc, &data_, n);
  }
  ~SparseWork() { freeWork(&data_); }
  SparseWork(const SparseWork &) = delete;
  SparseWork &operator=(const SparseWork &) = delete;
  T *get() const { return data_; }
  T &operator[](int64_t i) const { return data_[i]; }

 private:
  T *data_ = nullptr;
};
