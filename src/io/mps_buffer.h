// A growable array of plain values for the MPS reader and writer, allocated
// through the context's typed allocators and released at scope exit, also
// when an allocation failure unwinds the call.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "context/alloc.h"

template <typename T>
class MpsBuffer {
 public:
  explicit MpsBuffer(ZV_context *zc) : zc_(zc) {}
  ~MpsBuffer() { std::free(data_); }
  MpsBuffer(const MpsBuffer &) = delete;
  MpsBuffer &operator=(const MpsBuffer &) = delete;

  int64_t size() const { return size_; }
  T *data() const { return data_; }
  T &operator[](int64_t k) const { return data_[k]; }

  void push(T value) {
    if (size_ == capacity_) reserve(capacity_ > 0 ? 2 * capacity_ : 16);
    data_[size_++] = value;
  }

  // Grows to n elements, the new ones equal to fill; the buffer at least
  // doubles when it grows.
  void resize(int64_t n, T fill) {
    if (n > capacity_) reserve(n > 2 * capacity_ ? n : 2 * capacity_);
    for (int64_t k = size_; k < n; ++k) data_[k] = fill;
    size_ = n;
  }

  void reserve(int64_t n) {
    if (n <= capacity_) return;
    // The allocator frees the old block when it fails; forget it first.
    void *raw = data_;
    data_ = nullptr;
    allocBytes(zc_, &raw, sizeof(T) * static_cast<uint64_t>(n));
    data_ = static_cast<T *>(raw);
    capacity_ = n;
  }

 private:
  ZV_context *zc_;
  T *data_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
};
