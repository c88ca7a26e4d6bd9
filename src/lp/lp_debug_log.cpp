// The LP layer's lines in the active-set debug files.
#include "lp/lp_debug_log.h"

#include <cstdarg>

#include "activeset/active_set_state.h"

#include "zorvan_params.h"

// The active-set debug files are opened by the method's set-up; without
// them there is no stream to write to.
FILE *activeSetDebugStream(ZV_context *zc, int slot) {
  const ActiveSetState *as = zc->activeSetState;
  if (as == nullptr || as->debugFiles == nullptr || slot < 0 || slot >= AS_DEBUG_FILE_COUNT) return nullptr;
  return as->debugFiles->files[slot];
}

void lpDebugLine(ZV_context *zc, int slot, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vwriteActiveSetDebug(zc, slot, format, args);
  va_end(args);
}
