/*
 * Shared helpers for sets of debug streams and the text in them. A set is an array of slots in
 * which null means not open: openDebugFileSet fills it, and flushing and closing skip the null
 * entries.
 */
#include "output/debug_tables.h"

#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kReleaseLength = 256;

}  // namespace

void writeDebugTitle(FILE *file, const char *algorithm, const char *what) {
  char release[kReleaseLength + 1] = {0};
  ZVL_get_release(kReleaseLength, release);
  std::fprintf(file, "%s (%s Algorithm)%s", release, algorithm, what);
}

void writeDebugIterPrefix(FILE *file, bool accepted, int32_t iteration) {
  if (accepted) {
    std::fprintf(file, "%8d  ", iteration);
  } else {
    // Ten blanks match the width of "%8d  ", which keeps the columns aligned for iterations of up
    // to eight digits.
    std::fputs("          ", file);
  }
}

const char *cgTerminationWord(int32_t code) {
  switch (code) {
    case 1: return "ZERO";
    case 2: return "EXCT";
    case 3: return "NCRV";
    case 4: return "TRGN";
    case 5: return "MXIT";
    case 6: return "ILCD";
    case 8: return "MXTM";
    default: return "UNKN";
  }
}

void flushDebugFiles(FILE *const *files, int count) {
  for (int k = 0; k < count; ++k) {
    if (files[k] != nullptr) std::fflush(files[k]);
  }
}

void closeDebugFiles(FILE **files, int count) {
  for (int k = 0; k < count; ++k) {
    if (files[k] != nullptr) std::fclose(files[k]);
    files[k] = nullptr;
  }
}

bool debugFilesOn(const ZV_context *zc) { return zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0; }

// The slots must be initialised, with null where nothing is open: a failure closes the whole
// array, including streams that were open before the call.
bool openDebugFileSet(ZV_context *zc, const char *const *names, const bool *open, FILE **files, int count) {
  for (int slot = 0; slot < count; ++slot) {
    if (!open[slot]) continue;
    files[slot] = openOutdirFile(zc, names[slot], 1, -1);
    if (files[slot] == nullptr) {
      closeDebugFiles(files, count);
      zc->returnCode = -505;
      return false;
    }
  }
  return true;
}
