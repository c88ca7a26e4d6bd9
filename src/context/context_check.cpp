/*
 * Detects host code that alters the context during a callback. A CallbackChecksum object stores a
 * checksum of the context for its lifetime, and checkContextPointer, run on entry to a call,
 * recomputes and compares it after testing the pointer and magic number. This works only in debug
 * mode 2.
 */
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include <omp.h>

#include "context/call_checks.h"
#include "output/message.h"

namespace {

constexpr int32_t kDebugExecution = 2;

// Running sum kept in (-65536, 65536) with the sign rule of truncating division.
struct Checksum {
  int64_t a = 0;
  // The remainder keeps the sign of the sum: 65530 + 10 gives 4, -65530 - 10 gives -4.
  void add(int64_t v) { a = (a + v) % 65536; }
  void addBytes(const ZV_context *zc, size_t from, size_t to) {
    const auto *bytes = reinterpret_cast<const signed char *>(zc);
    for (size_t k = from; k < to; ++k) add(bytes[k]);
  }
};

// Truncation to int that saturates instead of overflowing (bounds may be huge).
int64_t truncateToInt(double v) {
  // NaN and out-of-range values are handled first because converting them to an integer is
  // undefined; 1e20 yields 2147483647.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int64_t>(v);
}

}  // namespace

int contextChecksum(const ZV_context *zc) {
  Checksum sum;
  // checksumWord itself is left out: storing the sum must not change it.
  const size_t word = offsetof(ZV_context, checksumWord);
  sum.addBytes(zc, 0, word);
  // Stopping before apiMutex keeps locking from changing the sum.
  sum.addBytes(zc, word + sizeof(zc->checksumWord), offsetof(ZV_context, apiMutex));
  sum.addBytes(zc, offsetof(ZV_context, options.debug), offsetof(ZV_context, checksumWord));
  if (zc->pre_xLoBnds != nullptr) {
    for (int32_t j = 0; j < zc->pre_n; ++j) sum.add(truncateToInt(zc->pre_xLoBnds[j]));
  }
  return static_cast<int>(sum.a % 256);
}

CallbackChecksum::CallbackChecksum(ZV_context *zc) {
  // Inside a parallel region nothing is stored, since threads would share the one checksumWord.
  if (zc->options.debug != kDebugExecution || omp_in_parallel() != 0) return;
  zc_ = zc;
  zc->checksumWord = contextChecksum(zc);
}

CallbackChecksum::~CallbackChecksum() {
  // Zero means no comparison is due, so later changes by the solver raise no warning.
  if (zc_ != nullptr) zc_->checksumWord = 0;
}

int checkContextPointer(ZV_context *zc, int quiet, const char *fn) {
  if (zc == nullptr) {
    if (quiet == 0) std::fprintf(stderr, "Fatal: %s() passed NULL for zorvan context pointer.\n", fn);
    return 1;
  }
  if (zc->magic != ZV_CONTEXT_MAGIC) {
    std::fprintf(stderr, "Fatal: %s() passed zorvan context pointer with bad magic number.\n", fn);
    return 1;
  }
  if (zc->options.debug == kDebugExecution) {
    logMessage(zc, "--- Debug: entered %s, status=%d\n", fn, zc->solveState);
    // A mismatch only logs a warning; the call still proceeds with 0.
    if (zc->inSolve == 1 && zc->checksumWord != 0 && contextChecksum(zc) != zc->checksumWord) {
      logMessage(zc, "---   WARNING: ZVL_context corrupted by application!\n");
    }
  }
  return 0;
}
