/*
 * Opens an engine's shared library and resolves a list of entry points into the caller's array.
 * The configured name is tried first, then the defaults in order. The caller gets either a handle
 * with all entries filled or a ZvFatalError.
 */
#include "platform/lpengine/engine_library.h"

#include <dlfcn.h>

#include <string>

#include "context/fatal_error.h"
#include "output/message.h"

namespace {

constexpr int32_t kEngineMissing = -501;

// Reading dlerror also clears it, so this must be called once, straight after the failing call.
const char *loaderText() {
  const char *text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

void *openEngineLibrary(ZV_context *zc, const EngineLibrarySpec &spec, const char *configured, void **entries) {
  void *handle = nullptr;
  const bool named = configured != nullptr && configured[0] != '\0';
  std::string configuredText;
  if (named) {
    // RTLD_NOW makes unresolved functions fail here and not at their first use.
    handle = dlopen(configured, RTLD_NOW);
    if (handle == nullptr) configuredText = loaderText();
  }
  // A configured library that cannot be opened falls back to the default names.
  std::string text;
  for (size_t k = 0; k < spec.defaultCount && handle == nullptr; ++k) {
    handle = dlopen(spec.defaultNames[k], RTLD_NOW);
    if (handle == nullptr) text = loaderText();
  }
  if (handle == nullptr) {
    logMessage(zc, "\n");
    if (named) {
      logMessage(zc, "ERROR: Failed to load %s library '%s', error '%s'.\n", spec.label, configured,
                 configuredText.c_str());
    } else {
      std::string tried;
      for (size_t k = 0; k < spec.defaultCount; ++k) tried += (k > 0 ? ", " : "") + std::string(spec.defaultNames[k]);
      logMessage(zc, "ERROR: Failed to load %s library, error '%s'.\n", spec.label, text.c_str());
      logMessage(zc, "       Tried %s\n", tried.c_str());
    }
    throw ZvFatalError{kEngineMissing};
  }
  // Drops any older loader error before the lookups start.
  dlerror();
  for (size_t k = 0; k < spec.entryCount; ++k) {
    entries[k] = dlsym(handle, spec.entryNames[k]);
    if (entries[k] != nullptr) continue;
    // Copied before dlclose, which may overwrite the loader's text.
    const std::string text = loaderText();
    dlclose(handle);
    logMessage(zc, "%s\n", text.c_str());
    throw ZvFatalError{kEngineMissing};
  }
  return handle;
}
