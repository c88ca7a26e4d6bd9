// Storage of the platform stand-ins. Every array they allocate goes through
// sizeArray, so the forced allocation failure of the tests reaches them and a
// failed allocation becomes the library's own memory error code instead of an
// exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "testing/alloc_failure.h"

// v := n value-initialised elements; false when the memory is not there (v is
// then left as it was).
template <typename T>
bool sizeArray(std::vector<T> &v, size_t n) {
  if (allocationShouldFail()) return false;
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// An array whose new elements are not initialised, for large work storage
// that its user writes before it reads (factor storage). Growth keeps the
// contents.
template <typename T>
class RawArray {
 public:
  RawArray() = default;
  RawArray(const RawArray &) = delete;
  RawArray &operator=(const RawArray &) = delete;
  ~RawArray() { std::free(data_); }
  // false when the memory is not there (the array is then unchanged).
  bool resize(size_t n) {
    if (allocationShouldFail() || n > SIZE_MAX / sizeof(T)) return false;
    void *p = std::realloc(data_, (n > 0 ? n : 1) * sizeof(T));
    if (p == nullptr) return false;
    data_ = static_cast<T *>(p);
    size_ = n;
    return true;
  }
  T *data() { return data_; }
  const T *data() const { return data_; }
  size_t size() const { return size_; }

 private:
  T *data_ = nullptr;
  size_t size_ = 0;
};
