// The list of distinct zero-half cuts one search finds, at most kZhMaxCuts,
// each with the rows whose combination gave it. Cut k reads
// Σ coefs·x <= rhs[k] over its nnz[k] entries from start[k] (columns
// ascending, coefficients never 0), sense always L.
#pragma once

#include <cstdint>

#include "cuts/zerohalf_combination.h"
#include "cuts/zerohalf_system.h"

struct ZEROHALFcutList {
  int32_t count = 0;
  int64_t entries = 0;     // nonzeros of all cuts
  int64_t rowEntries = 0;  // combined rows of all cuts
  int64_t start[kZhMaxCuts] = {};
  int32_t nnz[kZhMaxCuts] = {};
  int32_t rhs[kZhMaxCuts] = {};
  char sense[kZhMaxCuts] = {};
  double violation[kZhMaxCuts] = {};  // actual (odd cycles) or expected (tabu search)
  int64_t rowStart[kZhMaxCuts] = {};
  int32_t rowCount[kZhMaxCuts] = {};
  ZhArray<int32_t> cols;
  ZhArray<int32_t> coefs;
  ZhArray<int32_t> rows;  // combined rows: cycle order (odd cycles), row order (tabu search)

  bool full() const { return count >= kZhMaxCuts; }
};

// Appends the cut held by work (after a successful ZEROHALFfinishCut) with
// its violation and its combined rows, unless the list is full or holds a
// cut with the same nonzeros, rhs, sense, columns and coefficients: 1 when
// appended, else 0.
int ZEROHALFinsertCut(ZV_context *ctx, ZEROHALFcutList *list, const ZEROHALFworkRow &work, double violation,
                      int32_t numRows, const int32_t rows[]);
