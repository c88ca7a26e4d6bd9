#include "context/item_arrays.h"

#include <algorithm>
#include <cstdlib>

#include "context/alloc.h"

void growArray(ZV_context *zc, int32_t **p, int64_t oldN, int64_t newN, int32_t fill) {
  allocInts(zc, p, static_cast<uint64_t>(newN));
  std::fill(*p + oldN, *p + newN, fill);
}

void growArray(ZV_context *zc, double **p, int64_t oldN, int64_t newN, double fill) {
  allocDoubles(zc, p, static_cast<uint64_t>(newN));
  std::fill(*p + oldN, *p + newN, fill);
}

void growArray(ZV_context *zc, char ***p, int64_t oldN, int64_t newN) {
  // A fresh block, so that a failed allocation keeps the names.
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(char *) * static_cast<uint64_t>(newN));
  auto *names = static_cast<char **>(block);
  std::copy(*p, *p + oldN, names);
  std::free(*p);
  *p = names;
}

void growArraySized(ZV_context *zc, double **p, int64_t newN) {
  allocDoubles(zc, p, static_cast<uint64_t>(newN));
}
