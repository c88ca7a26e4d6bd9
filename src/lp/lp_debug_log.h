// Lines of the LP layer in the active-set debug files (option debug 1): the
// summary table (slot 0) and the LP subproblem table (slot 2).
#pragma once

#include <cstdio>

#include "context/context.h"
#include "output/active_set_debug_files.h"

// The open stream of a slot of the active-set debug files, or NULL while
// the run has none.
FILE *activeSetDebugStream(ZV_context *zc, int slot);

// Writes one formatted line into the slot's file when debug is 1 and the
// file is open.
void lpDebugLine(ZV_context *zc, int slot, const char *format, ...) __attribute__((format(printf, 3, 4)));
