// Records of constraints found redundant (row index and flag), kept in the
// presolve data's redundant-constraint vector. The vector exists only when
// presolveop_redundant > 0; no reduction of the pass sequence fills it.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct RedundantConRecord {
  int32_t row;
  int32_t flag;
};

// Grows (or shrinks) the vector to `capacity` records, keeping its
// contents, and stores the new capacity.
void resizeRedundantRecords(ZV_context *zc, PresolveData *pd, int32_t capacity);
void freeRedundantRecords(PresolveRecordVector *records);
