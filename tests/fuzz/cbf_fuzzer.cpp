// The CBF reader and model loader on any bytes through ZV_read_problem: 0
// (loaded) or -1 (refused), never a crash, a held mutex or an open file. A
// context of the older family has no model and refuses before reading.
#include "fuzz_support.h"
#include "zorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = zvfuzz::writeScratchFile(data, size, "input.cbf");
  for (const bool older : {false, true}) {
    ZV_context *zc = zvfuzz::quietContext(older);
    const int files = zvfuzz::openFileCount();
    const int rc = ZV_read_problem(zc, path, "c");
    zvfuzz::checkReaderCall(zc, "ZV_read_problem", rc, {0, -1}, files);
    zvfuzz::require(!older || (rc == -1 && zc->app_n == 0), "an older-family context built a model");
    if (older) {
      ZVL_free(&zc);
    } else {
      ZV_free(&zc);
    }
  }
  return 0;
}
