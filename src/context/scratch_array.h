// A zero-filled work block from the typed allocators (one spare element, so
// a count of 0 still gets a block), freed at scope exit.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "context/alloc.h"

template <typename T>
class Scratch {
 public:
  Scratch(ZV_context *zc, int64_t n) {
    void *raw = nullptr;
    allocBytes(zc, &raw, sizeof(T) * (static_cast<uint64_t>(n) + 1));
    p_ = static_cast<T *>(raw);
  }
  ~Scratch() { std::free(p_); }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  T *get() const { return p_; }
  T &operator[](int64_t k) const { return p_[k]; }

 private:
  T *p_ = nullptr;
};
