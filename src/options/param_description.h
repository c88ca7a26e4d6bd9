// The parameter table seen from outside: the JSON description of every
// public option, the plain-text listing of the options, and the accessors of
// a row's slot in any options block (the context's own or a saved copy).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "options/param_table.h"

// The word of one flag bit ("Barrier", "Importance 1", ...); "" for bits
// without one.
const char *paramTagName(uint32_t bit);

// Writes the JSON array that describes every public option to `path`
// (replacing it): 0, or -505 when the file cannot be opened.
int writeParamDescJson(ZV_context *zc, const char *path);

// The listing of the options on standard output; internal rows, and the
// internal marks and slots, only with `withInternal`.
void printParamList(int withInternal);
void printParamRow(const ParamDef *row, int withInternal);

// The row whose slot starts at `slotAddress` inside `block`, or NULL when no
// slot starts there.
const ParamDef *paramRowOfSlot(const SolverOptions *block, const void *slotAddress);
void *paramSlotAddress(SolverOptions *block, const ParamDef *row);
// A copy of `text` (NULL: none) in the string slot of `row`, freeing the old one.
void setParamStringSlot(ZV_context *zc, SolverOptions *block, const ParamDef *row, const char *text);
// The row's slot back to its default.
void resetParamSlot(ZV_context *zc, SolverOptions *block, const ParamDef *row);
