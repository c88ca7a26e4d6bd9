// The frame both layout separators of the tree (clique, mixed-integer
// rounding) share: the family's skip protocol, the rows of the node's row
// set they select, laid out with the variable classes for their search
// step, the hand-over of what the search found to the node's pool, and the
// skip period the run leaves.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

// A search step: reads the laid-out rows and the variable classes (zc gives
// its memory) and leaves the valid rows it finds in found (each coefs . x <=
// rhs); found comes initialised and empty.
using CUTSlayoutSearch = void (*)(ZV_context *zc, const CUTScutSet &rows, const int32_t classes[],
                                  CUTScutSet *found);

// What distinguishes the separators.
struct CUTSlayoutFamily {
  int32_t family;             // CUTSfamily code of their cuts and record
  bool cliqueRows;            // rows need at least 2 entries and |up| <= 1
  bool promoteUnitIntegers;   // integers within [0, 1] are of class 1
  int32_t maxHandedOn;        // cuts handed to the pool at most, 0 for all
  CUTSlayoutSearch search;
};

// One tree call: ctx the mixed-integer context (types, options, record),
// sub the node relaxation (bounds, memory), x its point. Selects the rows
// with a finite upper side inside the appended-row window that are
// candidates at x (and, for cliques, short and of small rhs), lays them out
// without their zero coefficients and runs the search; found rows violated
// at x go to pool as local cuts. Without force the record's skip counter
// may skip the node. Returns 0.
int CUTSrunLayoutSeparator(ZV_context *ctx, ZV_context *sub, const double x[], CUTSpool *pool,
                           const CUTSrowSet *rowSet, int32_t force, const CUTSlayoutFamily &family);

// The rows of set the frame selects at x (cliqueRows: the clique test as
// well), laid out in set order without their zero coefficients, with the
// bounds of sub's first min(ctx, sub app_n) variables; memory from sub.
void CUTSlayOutTreeRows(ZV_context *ctx, ZV_context *sub, const CUTSrowSet &set, const double x[], bool cliqueRows,
                        CUTScutSet *layout);
