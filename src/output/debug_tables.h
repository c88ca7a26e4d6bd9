// Pieces that the per-iteration debug tables of the algorithms share: the
// title line, the iteration prefix, the CG termination word, and flushing
// and closing a set of streams.
#pragma once

#include <cstdint>
#include <cstdio>

// "<release> (<algorithm> Algorithm)<what>".
void writeDebugTitle(FILE *file, const char *algorithm, const char *what);
// "%8d  " with the iteration for an accepted step, else ten blanks.
void writeDebugIterPrefix(FILE *file, bool accepted, int32_t iteration);
// ZERO, EXCT, NCRV, TRGN, MXIT, ILCD, MXTM for codes 1-6 and 8, else UNKN.
const char *cgTerminationWord(int32_t code);
void flushDebugFiles(FILE *const *files, int count);
// Closes the open streams and clears their slots.
void closeDebugFiles(FILE **files, int count);
