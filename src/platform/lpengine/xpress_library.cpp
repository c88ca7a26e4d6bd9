/*
 * Keeps one Xpress table per context in zc->xpressTable and runs the problems' life through it.
 * loadXpressLibrary fills the table on first use, createXpressProblems and copyXpressProblem build
 * on it, and closeXpressLibrary ends the problems before unloading. The initialised flag and the
 * two problem pointers record how far a setup got, so freeXpressProblems can undo a partial one.
 */
#include "platform/lpengine/xpress_library.h"

#include <dlfcn.h>

#include <cstring>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "output/message.h"
#include "platform/lpengine/engine_library.h"

namespace {

const char *const kXpressDefaults[] = {"libxprs.so"};
// The order must match the function pointers of XpressLibrary, because the addresses are copied
// over them in bulk; swapping two names would still compile and send calls to the wrong function.
const char *const kXpressEntries[] = {
    "XPRSloadlp64",      "XPRSloadqp64",     "XPRSchgmcoef64", "XPRSsetintcontrol64", "XPRSgetintattrib64",
    "XPRSchgmqobj64",    "XPRScreateprob",   "XPRSdestroyprob", "XPRSinit",           "XPRSfree",
    "XPRScopyprob",      "XPRScopycontrols", "XPRSlpoptimize", "XPRSgetdblattrib",    "XPRSgetlpsol",
    "XPRSsetdblcontrol", "XPRSsetcheckedmode", "XPRSgetbasis", "XPRSloadbasis",       "XPRSchgobj",
    "XPRSchgbounds",     "XPRSchgrhs",       "XPRSchgmcoef",   "XPRSgetqobj",         "XPRSdelcols"};
constexpr size_t kXpressEntryCount = sizeof(kXpressEntries) / sizeof(kXpressEntries[0]);
// With 25 names and 8-byte pointers, handle must sit at offset 200. This catches a name or member
// added on one side, but not a changed order.
static_assert(offsetof(XpressLibrary, handle) == kXpressEntryCount * sizeof(void *), "entry table layout");

constexpr int32_t kEngineMissing = -501;

}  // namespace

XpressLibrary *loadXpressLibrary(ZV_context *zc) {
  if (zc->xpressTable != nullptr) return static_cast<XpressLibrary *>(zc->xpressTable);
  const EngineLibrarySpec spec{"XPRESS", kXpressDefaults, 1, kXpressEntries, kXpressEntryCount};
  void *entries[kXpressEntryCount] = {};
  void *handle = openEngineLibrary(zc, spec, zc->options.xpresslibname, entries);
  void *block = nullptr;
  // No table owns the handle yet, so a failed allocation has to close it here.
  try {
    allocBytes(zc, &block, sizeof(XpressLibrary));
  } catch (...) {
    dlclose(handle);
    throw;
  }
  auto *lib = static_cast<XpressLibrary *>(block);
  std::memset(lib, 0, sizeof(XpressLibrary));
  std::memcpy(lib, entries, sizeof(entries));
  lib->handle = handle;
  zc->xpressTable = lib;
  return lib;
}

int createXpressProblems(ZV_context *zc) {
  XpressLibrary *lib = loadXpressLibrary(zc);
  freeXpressProblems(zc);
  if (lib->init(nullptr) != 0) return 0;
  lib->initialised = 1;
  xpress::Prob prob = nullptr;
  if (lib->createProb(&prob) != 0 || prob == nullptr) {
    logMessage(zc, "Failed to create XPRESS model.\n");
    return 0;
  }
  // Stored before the second problem is made, so freeXpressProblems can still destroy it if that
  // fails.
  zc->xpressProblem = prob;
  prob = nullptr;
  if (lib->createProb(&prob) != 0 || prob == nullptr) {
    logMessage(zc, "Failed to create XPRESS model2.\n");
    return 0;
  }
  lib->prob2 = prob;
  return 1;
}

void freeXpressProblems(ZV_context *zc) {
  auto *lib = static_cast<XpressLibrary *>(zc->xpressTable);
  if (lib == nullptr) return;
  if (zc->xpressProblem != nullptr) lib->destroyProb(zc->xpressProblem);
  if (lib->prob2 != nullptr) lib->destroyProb(lib->prob2);
  zc->xpressProblem = nullptr;
  lib->prob2 = nullptr;
  lib->lpLoaded = 0;
  if (lib->initialised != 0) lib->free();
  lib->initialised = 0;
}

void copyXpressProblem(ZV_context *clone, const ZV_context *parent) {
  // The old pointers are dropped, not freed: were they the parent's, freeing through the clone
  // would destroy the parent's problem.
  clone->xpressProblem = nullptr;
  clone->xpressTable = nullptr;
  if (parent->xpressProblem == nullptr) return;
  XpressLibrary *lib = loadXpressLibrary(clone);
  if (lib->init(nullptr) != 0) throw ZvFatalError{kEngineMissing};
  lib->initialised = 1;
  xpress::Prob prob = nullptr;
  if (lib->createProb(&prob) != 0 || prob == nullptr) throw ZvFatalError{kEngineMissing};
  clone->xpressProblem = prob;
  if (lib->copyProb(prob, parent->xpressProblem, "lp") != 0 ||
      lib->copyControls(prob, parent->xpressProblem) != 0) {
    logMessage(clone, "Failed to copy the XPRESS problem.\n");
    throw ZvFatalError{kEngineMissing};
  }
}

void closeXpressLibrary(ZV_context *zc) {
  auto *lib = static_cast<XpressLibrary *>(zc->xpressTable);
  if (lib == nullptr) return;
  freeXpressProblems(zc);
  // Unloading waits until here because destroyProb and free are code inside the library.
  dlclose(lib->handle);
  void *block = lib;
  freeBytes(&block);
  zc->xpressTable = nullptr;
}
