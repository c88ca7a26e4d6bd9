// The exponential cones of a loaded CBF file, kept in the model instance for
// the callback that evaluates them.
#pragma once

#include <cstdint>

struct ExpConeData {
  int32_t count;
  int32_t *cons;       // the model constraint of each cone
  int32_t *firstVars;  // first of the cone's three consecutive variables
  int32_t *dualFlags;  // 0 for EXP, 1 for EXP*
};

// Frees the three arrays, then the record; NULL does nothing.
void freeExpConeRecord(ExpConeData *record);
