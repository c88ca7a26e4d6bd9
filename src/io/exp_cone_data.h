// The exponential cones of a loaded CBF file, kept in the model instance for
// the callback that evaluates them.
#pragma once

#include <cstdint>

#include "context/context.h"

struct ExpConeData {
  int32_t count;
  int32_t *cons;       // the model constraint of each cone
  int32_t *firstVars;  // first of the cone's three consecutive variables
  int32_t *dualFlags;  // 0 for EXP, 1 for EXP*
};

// A record for `count` cones from the context allocators (arrays only when
// count is positive, zero-filled); out of memory throws as they do.
ExpConeData *newExpConeRecord(ZV_context *zc, int32_t count);
// A deep copy for the model instance of zc (a clone); NULL copies to NULL.
ExpConeData *copyExpConeRecord(ZV_context *zc, const ExpConeData *from);
// Frees the three arrays, then the record; NULL does nothing.
void freeExpConeRecord(ExpConeData *record);
