// Assembly tree, expanded structure and forecasts of the MA57 analysis.
#pragma once

#include <cstdint>

#include "ldlt/ma57_ordering.h"

struct Ma57TreeArrays {
  I64View pe, nv;          // tree vectors of the ordering (read only)
  I64View pos, node;       // per variable: pivot position and tree node
  I64View nstk, nelim, nd; // per node: children assembled, eliminations, front size
  // Work vectors of N entries.
  I64View memberNext, firstChild, nextSibling, memberHead;
};

// Postorders the tree with node amalgamation (threshold nemin) and numbers
// the pivots; returns the number of nodes.
int64_t ma57BuildTree(int64_t n, int64_t nemin, const Ma57TreeArrays &t);

// Lays out the expanded structure: LROW, MAP, the column indices; returns
// EXPNE. ndiag, end and dend are work vectors of N entries.
int64_t ma57BuildMap(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn,
                     I64View pos, I64View lrow, I64View map, I64View col, I64View ndiag,
                     I64View end, I64View dend);

// Storage and operation forecasts of a factorisation without delayed pivots:
// INFO(5..12), RINFO(1), RINFO(2). stack is a work vector of NSTEPS entries.
void ma57SymbolicCounts(int64_t n, I64View lrow, I64View nstk, I64View nelim, I64View nd,
                        int64_t nsteps, I64View stack, I64View info, OneBased<double> rinfo);
