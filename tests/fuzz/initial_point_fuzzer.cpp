// The initial-point file on any bytes, read into a model of four variables:
// it returns 0 and leaves every start value finite (the start-point rules
// take the variables whose entry is not a finite number).
#include <cmath>

#include "fuzz_support.h"
#include "solve/start_point.h"
#include "zorvan.h"

namespace {
constexpr int kVars = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = zvfuzz::writeScratchFile(data, size, "input.txt");
  ZV_context *zc = zvfuzz::quietContext();
  zvfuzz::require(ZV_add_vars(zc, kVars, nullptr) == 0, "ZV_add_vars failed");
  zvfuzz::require(ZV_set_char_param_by_name(zc, "initptfile", path) == 0, "initptfile not set");
  const int files = zvfuzz::openFileCount();
  const int rc = readInitialPointFile(zc);
  zvfuzz::checkReaderCall(zc, "readInitialPointFile", rc, {0}, files);
  for (int i = 0; i < kVars; ++i) zvfuzz::require(std::isfinite(zc->app_x[i]), "a start value is not finite");
  ZV_free(&zc);
  return 0;
}
