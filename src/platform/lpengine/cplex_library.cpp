/*
 * Loads the CPLEX library once per context and manages the two environment and problem pairs that
 * live in its function table. The table hangs on zc->cplexSlot; creating the problems loads it on
 * demand and first frees earlier pairs. Closing frees the pairs before unloading, because freeing
 * them calls into the library.
 */
#include "platform/lpengine/cplex_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "context/alloc.h"
#include "output/message.h"
#include "platform/lpengine/engine_library.h"

namespace {

const char *const kCplexDefaults[] = {"libcplex12100.so", "libcplex1290.so", "libcplex1280.so"};
// The order must match the function pointers at the head of CplexLibrary, since the addresses are
// copied over them by position.
const char *const kCplexEntries[] = {
    "CPXLcloseCPLEX", "CPXLfreeprob",  "CPXLopenCPLEX",  "CPXLgeterrorstring", "CPXLcreateprob",
    "CPXLsetintparam", "CPXLsetdblparam", "CPXLlpopt",    "CPXLsolution",       "CPXLgetitcnt",
    "CPXLgetbase",    "CPXLgetstat",   "CPXLcopylp",     "CPXLchgcoeflist",    "CPXLchgobj",
    "CPXLchgrhs",     "CPXLchgbds",    "CPXLgetx",       "CPXLdelsetcols"};
constexpr size_t kCplexEntryCount = sizeof(kCplexEntries) / sizeof(kCplexEntries[0]);
// Catches a missing or extra entry, for example 19 pointers of 8 bytes put handle at offset 152.
// Two swapped names would still pass.
static_assert(offsetof(CplexLibrary, handle) == kCplexEntryCount * sizeof(void *), "entry table layout");

constexpr int kCplexMessageBufferSize = 1024;

// One environment and its problem; a failure is told (the environment's with
// the engine's own text on stderr) and ends the set-up. `suffix` names the
// second pair in the messages.
int openCplexProblem(ZV_context *zc, CplexLibrary *lib, cplex::Env *env, cplex::Prob *lp, const char *name,
                     const char *suffix) {
  int status = 0;
  *env = lib->openCplex(&status);
  if (*env == nullptr) {
    if (zc->options.outlev >= 1) {
      char buffer[kCplexMessageBufferSize] = {};
      std::fprintf(stderr, "\nCould not open CPLEX environment%s.\n", suffix);
      // No environment exists yet, so the text is looked up with a null one from the status alone.
      const char *text = lib->getErrorString(nullptr, status, buffer);
      if (text != nullptr) std::fprintf(stderr, "%s", text);
    }
    return 0;
  }
  *lp = lib->createProb(*env, &status, name);
  if (*lp == nullptr) {
    logMessage(zc, "Failed to create CPLEX model%s.\n", suffix);
    // The environment stays open here; freeCplexProblems closes it later.
    return 0;
  }
  return 1;
}

}  // namespace

CplexLibrary *loadCplexLibrary(ZV_context *zc) {
  if (zc->cplexSlot != nullptr) return static_cast<CplexLibrary *>(zc->cplexSlot);
  const EngineLibrarySpec spec{"CPLEX", kCplexDefaults, 3, kCplexEntries, kCplexEntryCount};
  void *entries[kCplexEntryCount] = {};
  void *handle = openEngineLibrary(zc, spec, zc->options.cplexlibname, entries);
  void *block = nullptr;
  // The handle is not yet stored in the context, so it must be closed here if the allocation
  // throws.
  try {
    allocBytes(zc, &block, sizeof(CplexLibrary));
  } catch (...) {
    dlclose(handle);
    throw;
  }
  auto *lib = static_cast<CplexLibrary *>(block);
  // The zeroes mark both pairs as absent, which freeCplexProblems relies on before anything is
  // created.
  std::memset(lib, 0, sizeof(CplexLibrary));
  std::memcpy(lib, entries, sizeof(entries));
  lib->handle = handle;
  zc->cplexSlot = lib;
  return lib;
}

int createCplexProblems(ZV_context *zc) {
  CplexLibrary *lib = loadCplexLibrary(zc);
  freeCplexProblems(zc);
  if (openCplexProblem(zc, lib, &lib->env, &lib->lp, "cplexlp", "") == 0) return 0;
  return openCplexProblem(zc, lib, &lib->env2, &lib->lp2, "cplexlp2", "2");
}

// Each problem is freed before the environment it belongs to. The pointers are cleared afterwards,
// so a second call does nothing.
void freeCplexProblems(ZV_context *zc) {
  auto *lib = static_cast<CplexLibrary *>(zc->cplexSlot);
  if (lib == nullptr) return;
  if (lib->lp != nullptr) lib->freeProb(lib->env, &lib->lp);
  if (lib->lp2 != nullptr) lib->freeProb(lib->env2, &lib->lp2);
  if (lib->env != nullptr) lib->closeCplex(&lib->env);
  if (lib->env2 != nullptr) lib->closeCplex(&lib->env2);
  lib->lp = lib->lp2 = nullptr;
  lib->env = lib->env2 = nullptr;
  lib->lpLoaded = 0;
}

void closeCplexLibrary(ZV_context *zc) {
  auto *lib = static_cast<CplexLibrary *>(zc->cplexSlot);
  if (lib == nullptr) return;
  freeCplexProblems(zc);
  dlclose(lib->handle);
  void *block = lib;
  freeBytes(&block);
  zc->cplexSlot = nullptr;
}
