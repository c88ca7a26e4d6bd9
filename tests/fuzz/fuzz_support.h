// Shared pieces of the fuzz harnesses: the input as a scratch file for the
// readers that take a path, contexts that print nothing, and the checks of
// what every reader promises after any input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "context/context.h"

namespace zvfuzz {

// Writes the input to this process's scratch file named `name` and returns
// its path; the scratch directory is removed when the process ends.
const char *writeScratchFile(const uint8_t *data, size_t size, const char *name);

// A context of either family whose output routine drops every message.
ZV_context *quietContext(bool olderFamily = false);

// The number of open file descriptors of this process.
int openFileCount();

// Aborts the run with `what` and the code unless the call on `zc` returned
// one of `codes`, left the context mutex free and closed the files it opened.
void checkReaderCall(ZV_context *zc, const char *what, int rc, std::initializer_list<int> codes, int filesBefore);

// Aborts the run with `what` unless `holds`.
void require(bool holds, const char *what);

}  // namespace zvfuzz
