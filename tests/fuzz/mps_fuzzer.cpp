// The MPS reader on any bytes: 0 (read), 16 (a builder refused) or 32
// (malformed), never a crash, a held mutex or an open file.
#include "fuzz_support.h"
#include "zorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = zvfuzz::writeScratchFile(data, size, "input.mps");
  ZV_context *zc = zvfuzz::quietContext();
  const int files = zvfuzz::openFileCount();
  const int rc = ZV_load_mps_file(zc, path);
  zvfuzz::checkReaderCall(zc, "ZV_load_mps_file", rc, {0, 16, 32}, files);
  ZV_free(&zc);
  return 0;
}
