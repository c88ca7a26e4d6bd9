/*
 * Gives every element type the same allocate, resize and free behaviour through two templates,
 * with thin wrappers that supply the type and width. A null pointer takes the calloc path, any
 * other the realloc path. Failures end in reportOutOfMemory, which records the error on the
 * context and then throws, so control returns to a caller only after success.
 */
#include "context/alloc.h"

#include <cstdlib>

#include "context/fatal_error.h"
#include "output/message.h"
#include "testing/alloc_failure.h"

namespace {

template <typename T>
void allocTyped(ZV_context *zc, T **p, uint64_t n, uint64_t width) {
  // The product wraps modulo 2^64: n = 2^61 with width 8 gives size 0, and 0 / n is not 8, so the
  // request is refused. Testing n first avoids a division by zero.
  const uint64_t size = n * width;
  if (n != 0 && size / n != width) reportOutOfMemory(zc);
  if (*p == nullptr) {
    void *block = allocationShouldFail() ? nullptr : std::calloc(size, 1);
    // calloc may return null for zero bytes, so null counts as failure only when something was
    // asked for.
    if (block == nullptr && size != 0) reportOutOfMemory(zc);
    *p = static_cast<T *>(block);
    return;
  }
  // realloc to zero bytes may free the block, so an empty request leaves it untouched.
  if (size == 0) return;
  void *block = allocationShouldFail() ? nullptr : std::realloc(*p, size);
  if (block == nullptr) {
    // A failed realloc leaves the old block allocated, so it is freed here, before the throw skips
    // the rest.
    std::free(*p);
    *p = nullptr;
    reportOutOfMemory(zc);
  }
  *p = static_cast<T *>(block);
}

template <typename T>
void freeTyped(T **p) {
  if (*p != nullptr) {
    std::free(*p);
    *p = nullptr;
  }
}

}  // namespace

// The width is passed by hand, not taken from T, so it must equal the element size.
void allocInts(ZV_context *zc, int32_t **p, uint64_t n) { allocTyped(zc, p, n, 4); }
void allocInt64s(ZV_context *zc, int64_t **p, uint64_t n) { allocTyped(zc, p, n, 8); }
void allocLongs(ZV_context *zc, int64_t **p, uint64_t n) { allocTyped(zc, p, n, 8); }
void allocSizes(ZV_context *zc, int64_t **p, uint64_t n) { allocTyped(zc, p, n, 8); }
void allocLpIndices(ZV_context *zc, int64_t **p, uint64_t n) { allocTyped(zc, p, n, 8); }
void allocDoubles(ZV_context *zc, double **p, uint64_t n) { allocTyped(zc, p, n, 8); }
void allocChars(ZV_context *zc, char **p, uint64_t n) { allocTyped(zc, p, n, 1); }
void allocBufferWords(ZV_context *zc, uint64_t **p, uint64_t n) { allocTyped(zc, p, n, 8); }
void allocBytes(ZV_context *zc, void **p, uint64_t nBytes) {
  char *bytes = static_cast<char *>(*p);
  try {
    allocTyped(zc, &bytes, nBytes, 1);
  } catch (...) {
    *p = bytes;  // a failed resize freed the block: never leave the caller's pointer dangling
    throw;
  }
  *p = bytes;
}

void freeInts(int32_t **p) { freeTyped(p); }
void freeInt64s(int64_t **p) { freeTyped(p); }
void freeLongs(int64_t **p) { freeTyped(p); }
void freeSizes(int64_t **p) { freeTyped(p); }
void freeLpIndices(int64_t **p) { freeTyped(p); }
void freeDoubles(double **p) { freeTyped(p); }
void freeChars(char **p) { freeTyped(p); }
void freeBufferWords(uint64_t **p) { freeTyped(p); }
void freeBytes(void **p) { freeTyped(p); }

// Kept apart from the throw so that recordFailure can run it inside a catch block. The code and
// state are stored before the outlev test, so a silent context records the failure too.
void recordOutOfMemory(ZV_context *zc) {
  zc->returnCode = -503;
  zc->solveState = SOLVE_STATE_DONE;
  const SolverOptions &o = zc->options;
  if (o.outlev <= 0) return;
  const int algorithm = zc->resolvedAlgorithm;
  logMessage(zc, "ERROR: Not enough memory.\n");
  if ((algorithm == 1 || algorithm == 2) && zc->resolvedBarLinsysStorage == 0) {
    logMessage(zc, "HINT: Setting bar_linsys_storage=%d may use much less memory.\n", 1);
  }
  const int hessopt = zc->resolvedHessopt;
  if (zc->pre_isLinear == 0 && hessopt >= 1 && hessopt <= 3) {
    // Either the resolved algorithm or the nlp_algorithm option is enough: algorithm 1 with
    // nlp_algorithm 3 gets both values, 4 and 6, while 1 with 1 gets only 6.
    const bool offerBoth = algorithm == 2 || algorithm == 3 || o.nlp_algorithm == 2 || o.nlp_algorithm == 3;
    if (offerBoth) {
      logMessage(zc, "HINT: Setting hessopt=%d or hessopt=%d may use much less memory.\n", 4, 6);
    } else {
      logMessage(zc, "HINT: Setting hessopt=%d may use much less memory.\n", 6);
    }
  }
  if (zc->resolvedLinsolver == 3 || o.linsolver == 3) {
    logMessage(zc, "HINT: Setting something other than linsolver=%d may use much less memory.\n", 3);
  }
  if (o.cg_precond == 1) logMessage(zc, "HINT: Setting cg_precond=%d may use much less memory.\n", 0);
  if (algorithm == 1 && zc->pre_isLinear == 0) {
    logMessage(zc, "HINT: Using algorithm=%d may use much less memory.\n", 2);
  }
}

void reportOutOfMemory(ZV_context *zc) {
  recordOutOfMemory(zc);
  throw ZvFatalError{-503};
}
