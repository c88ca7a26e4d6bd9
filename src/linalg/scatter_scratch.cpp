/*
 * Gives each thread one malloc block that is reused while it is large enough and replaced, without
 * keeping its contents, when it is not. A second acquire before the release returns or frees the
 * same block, so a thread can work with only one at a time.
 */
#include "linalg/scatter_scratch.h"

#include <cstdlib>

namespace rowchunks {

namespace {

struct KeptScratch {
  double *block = nullptr;
  int64_t capacity = 0;
  KeptScratch() = default;
  KeptScratch(const KeptScratch &) = delete;
  KeptScratch &operator=(const KeptScratch &) = delete;
  ~KeptScratch() { std::free(block); }
};

thread_local KeptScratch kept;

}  // namespace

double *acquireScratch(int64_t n) {
  if (n > kept.capacity) {
    std::free(kept.block);
    kept.block = static_cast<double *>(std::malloc(static_cast<size_t>(n) * sizeof(double)));
    // Capacity falls to 0 on failure, so the next request for n > 0 tries again.
    kept.capacity = kept.block != nullptr ? n : 0;
  }
  return kept.block;
}

void releaseScratch() {
  // The limit equals 8388608 doubles: a block of exactly that size stays, a larger one is freed.
  if (kept.capacity * int64_t(sizeof(double)) > kKeptScratchBytes) {
    std::free(kept.block);
    kept.block = nullptr;
    kept.capacity = 0;
  }
}

}  // namespace rowchunks
