#include "options/tuner_file.h"

#include "context/api_call.h"
#include "options/options_copy.h"
#include "options/options_file.h"
#include "options/param_access.h"

int loadTunerFile(ZV_context *zc, const char *path) {
  const ApiCall call{zc, "ZVL_load_tuner_file", CallKind::Query};
  TextFile file;
  if (int rc = openOptionsInput(call, path, "WARNING: Cannot call ZVL_load_tuner_file while solving.\n",
                                "WARNING: Zorvan could not open file '%s' for input.\n", &file)) {
    return rc;
  }
  const int rc = call.locked([&] {
    int read = 0;
    {
      const OptionsSnapshot saved(zc);
      read = readOptionsStream(zc, file.get(), OPTIONS_TUNER, nullptr);
    }
    if (zc->options.tuner_optionsfile == nullptr) storeStringOption(zc, &zc->options.tuner_optionsfile, path);
    zc->tunerFileLoaded = 1;
    return read;
  });
  return rc == -1 ? -521 : rc;
}
