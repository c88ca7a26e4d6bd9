// One-based views of raw arrays, for the LDL^T code whose positions count
// from 1 as the callers pass them.
#pragma once

#include <cstdint>

template <class T>
struct OneBased {
  T *base;
  OneBased() : base(nullptr) {}
  explicit OneBased(T *p) : base(p) {}
  T &operator()(int64_t i) const { return base[i - 1]; }
  // The view whose position 1 is this view's position i.
  OneBased from(int64_t i) const { return OneBased(base + (i - 1)); }
  T *ptr(int64_t i) const { return base + (i - 1); }
};

template <class T>
inline OneBased<T> oneBased(T *p) {
  return OneBased<T>(p);
}
