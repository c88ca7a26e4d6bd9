// Options streams on any bytes, read as an options file (mode 0) and as a
// tuner file (mode 1): 0 or -1 (a line failed), never a crash or a held mutex.
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "zorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> text(data, data + size);
  if (text.empty()) text.push_back('\0');  // fmemopen wants a buffer even for no bytes
  for (const int mode : {0, 1}) {
    ZV_context *zc = zvfuzz::quietContext();
    FILE *stream = fmemopen(text.data(), size, "r");
    zvfuzz::require(stream != nullptr, "fmemopen failed");
    const int files = zvfuzz::openFileCount();
    int tunerFileNamed = 0;
    const int rc = ZVL_load_param_filep(zc, stream, mode, &tunerFileNamed);
    zvfuzz::checkReaderCall(zc, "ZVL_load_param_filep", rc, {0, -1}, files);
    std::fclose(stream);
    ZV_free(&zc);
  }
  return 0;
}
