// A growable array of plain records from a context's allocators, released
// when it goes out of scope (also when an allocation failure unwinds it):
// the working storage of the zero-half separator, so that nothing it makes
// outlives a call.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "context/alloc.h"

template <typename T>
class ZhArray {
  static_assert(std::is_trivially_copyable<T>::value, "ZhArray holds plain records");

 public:
  ZhArray() = default;
  ZhArray(ZV_context *zc, int64_t n) { resize(zc, n); }
  ~ZhArray() { std::free(data_); }
  ZhArray(const ZhArray &) = delete;
  ZhArray &operator=(const ZhArray &) = delete;

  // n elements (at least one is allocated), keeping the first min(old, n);
  // a first allocation is zero-filled, grown elements are not cleared.
  void resize(ZV_context *zc, int64_t n) {
    void *raw = data_;
    allocBytes(zc, &raw, sizeof(T) * static_cast<uint64_t>(n > 0 ? n : 1));
    data_ = static_cast<T *>(raw);
    size_ = n > 0 ? n : 0;
  }
  // n zero-filled elements in place of the old ones.
  void reset(ZV_context *zc, int64_t n) {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    resize(zc, n);
  }
  // Room for at least n elements, doubling, keeping the contents.
  void reserve(ZV_context *zc, int64_t n) {
    if (n <= size_) return;
    int64_t grown = size_ > 0 ? size_ : 16;
    while (grown < n) grown *= 2;
    resize(zc, grown);
  }

  T *data() const { return data_; }
  int64_t size() const { return size_; }
  T &operator[](int64_t i) const { return data_[i]; }

 private:
  T *data_ = nullptr;
  int64_t size_ = 0;
};
