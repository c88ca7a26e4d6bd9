// The LP layer's lines in the active-set debug files.
#include "lp/lp_debug_log.h"

#include <cstdarg>

#include "zorvan_params.h"

// The active-set debug files are opened by the method's set-up; until a run
// holds them there is no stream to write to.
FILE *activeSetDebugStream(ZV_context *zc, int slot) {
  (void)zc;
  (void)slot;
  return nullptr;
}

void lpDebugLine(ZV_context *zc, int slot, const char *format, ...) {
  if (zc->options.debug != ZV_DEBUG_PROBLEM) return;
  FILE *file = activeSetDebugStream(zc, slot);
  if (file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
}
