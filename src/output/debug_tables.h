// Pieces that the per-iteration debug tables of the algorithms share: the
// title line, the iteration prefix, the CG termination word, and flushing
// and closing a set of streams.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"

// "<release> (<algorithm> Algorithm)<what>".
void writeDebugTitle(FILE *file, const char *algorithm, const char *what);
// "%8d  " with the iteration for an accepted step, else ten blanks.
void writeDebugIterPrefix(FILE *file, bool accepted, int32_t iteration);
// ZERO, EXCT, NCRV, TRGN, MXIT, ILCD, MXTM for codes 1-6 and 8, else UNKN.
const char *cgTerminationWord(int32_t code);
void flushDebugFiles(FILE *const *files, int count);
// Closes the open streams and clears their slots.
void closeDebugFiles(FILE **files, int count);

// The debug files are written: debug 1 (problem) with outlev > 0.
bool debugFilesOn(const ZV_context *zc);
// Opens files[slot] under outdir for every slot with open[slot] set (the
// outappend rules of the log files). False with returnCode -505 when one
// fails; then every stream opened here is closed again.
bool openDebugFileSet(ZV_context *zc, const char *const *names, const bool *open, FILE **files, int count);
