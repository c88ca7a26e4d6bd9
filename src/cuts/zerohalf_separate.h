// The entry of the zero-half separator: the violated zero-half cuts of a
// pure integer system at a point x*, as flat integer arrays.
#pragma once

#include <cstdint>

#include "context/context.h"

// The cuts of one call: cut k reads Σ coefs·x <= rhs[k] over the length[k]
// entries of cols and coefs from start[k]; sense[k] is always 'L'. The
// arrays come from the context's allocators; release them with
// ZEROHALFcutsFree.
struct ZEROHALFcuts {
  int32_t numCuts;
  int64_t numNonzeros;
  int64_t *start;
  int32_t *length;
  int32_t *cols;
  int32_t *coefs;
  int32_t *rhs;
  char *sense;
};

void ZEROHALFcutsInit(ZEROHALFcuts *cuts);
void ZEROHALFcutsFree(ZEROHALFcuts *cuts);

// A result owned by a scope: empty at first, released at its end (also
// when an allocation failure unwinds it).
struct ZEROHALFcutsOwner {
  ZEROHALFcuts cuts;
  ZEROHALFcutsOwner() { ZEROHALFcutsInit(&cuts); }
  ~ZEROHALFcutsOwner() { ZEROHALFcutsFree(&cuts); }
  ZEROHALFcutsOwner(const ZEROHALFcutsOwner &) = delete;
  ZEROHALFcutsOwner &operator=(const ZEROHALFcutsOwner &) = delete;
};

// Separates the system of rows rows over columns columns (row i: entries
// rowStart[i] .. rowStart[i] + rowLength[i] - 1 of colIndex and coef, sense
// L, G or E, right-hand side rhs[i]; integer bounds with +-1000000000 for
// none) at point: the odd-cycle search, and the tabu search when that finds
// no cut. Returns 1 with the cuts in *out; 0 when there is none (also for a
// malformed system), *out then untouched; -1 when point violates a row (by
// more than 1e-6). flag is not used. Nothing is kept between calls, so
// calls on several threads at once are safe.
int ZEROHALFseparate(ZV_context *ctx, int32_t rows, int32_t columns, int64_t nonzeros, const int64_t rowStart[],
                     const int32_t rowLength[], const int32_t colIndex[], const int32_t coef[], const int32_t lower[],
                     const int32_t upper[], const int32_t rhs[], const char sense[], const double point[],
                     int32_t flag, ZEROHALFcuts *out);
