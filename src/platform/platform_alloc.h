// Storage of the platform stand-ins. Every array they allocate goes through
// sizeArray, so the forced allocation failure of the tests reaches them and a
// failed allocation becomes the library's own memory error code instead of an
// exception.
#pragma once

#include <cstddef>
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

// Grows v to n elements keeping its contents; false as for sizeArray.
template <typename T>
bool growArray(std::vector<T> &v, size_t n) {
  if (allocationShouldFail()) return false;
  try {
    v.resize(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}
