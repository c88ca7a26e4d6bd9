// Opening an outside LP engine library at run time and resolving its entry
// points in a fixed order into a table of addresses.
#pragma once

#include <cstddef>

#include "context/context.h"

// What one engine library is looked up under.
struct EngineLibrarySpec {
  const char *label;                  // "CPLEX", "XPRESS"
  const char *const *defaultNames;    // tried in order when no name is configured
  size_t defaultCount;
  const char *const *entryNames;      // resolved in this order
  size_t entryCount;
};

// Opens the configured library (the only one tried when set: a name from an
// options file is trusted input, and a failure names it) or else the default
// names in order, then resolves every entry point into entries[]. A failure
// prints a blank line and the loader's text and raises ZvFatalError{-501}.
// Returns the library handle.
void *openEngineLibrary(ZV_context *zc, const EngineLibrarySpec &spec, const char *configured, void **entries);
