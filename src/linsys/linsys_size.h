// Order and entry count of a barrier system in each form, and the work
// storage lengths of MA27 and MA57.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_data.h"

struct MaStorageLengths {
  int64_t keep;
  int64_t workInts;
  int64_t factorInts;
  int64_t factorReals;
};

// Lengths for MA27 (backEnd 4) or MA57 (5) on a system of order n with e entries.
MaStorageLengths maStorageLengths(int32_t backEnd, int64_t n, int64_t e);

// Order and stored entries (upper triangle with the diagonal) of system id
// in the given form, from the barrier counts.
void linsysSize(ZV_context *zc, LinsysId id, int32_t form, int32_t *dim, int64_t *nnz);
