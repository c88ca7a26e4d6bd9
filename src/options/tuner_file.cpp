#include "options/tuner_file.h"

#include "context/api_call.h"
#include "options/options_copy.h"
#include "options/options_file.h"
#include "options/param_access.h"
#include "output/message.h"
#include "output/text_file.h"

int loadTunerFile(ZV_context *zc, const char *path) {
  const ApiCall call{zc, "ZVL_load_tuner_file", CallKind::Query};
  if (int rc = call.enter()) return rc;
  if (zc->inSolve != 0) {
    logMessage(zc, "WARNING: Cannot call ZVL_load_tuner_file while solving.\n");
    return -515;
  }
  if (int rc = call.notNull(path, "path")) return rc;
  const TextFile file(path, "r");
  if (!file) {
    logMessage(zc, "WARNING: Zorvan could not open file '%s' for input.\n", path);
    return -505;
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
