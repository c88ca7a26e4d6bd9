// The two drivers of cut generation. The root driver runs the root
// separators (knapsack covers, cliques, zero-half rows) into the
// linear-row store before a tree search; the node driver builds a node's
// separation row set, runs the tree separators the options ask for on it
// and moves the node relaxation's stored Gomory and lift-and-project cuts
// into the node's pool.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/linear_row_store.h"
#include "cuts/pool.h"

// ctx the mixed-integer context (options, types, family records), sub the
// node relaxation just solved with its solution x and multipliers lambda
// (lambda and extra are handed on to the separators). isRoot 1 separates
// the model rows only, else the pool's cuts as well. force 1 bypasses every
// node skipping, the driver's and the separators'. 0 when the separators
// ran, also when the tree knapsack separator added cuts and the call then
// stopped early; -1 when nothing was to be done, the node was skipped, or
// the solve's time limit stopped the row set (then no separator runs after
// it), and no cut was added.
int CUTSgenerateAtNode(ZV_context *ctx, ZV_context *sub, int32_t isRoot, CUTSpool *pool, const double x[],
                       const double lambda[], void *extra, int32_t force);

// The root separators the options ask for (mip_knapsack, mip_clique,
// mip_zerohalf 1 or 2) over the model of ctx into store, each reporting its
// count through logMessage; jacValues are the Jacobian values at the start
// point, printFlag and debugFile the separators' debug output. active is 1
// when rows were derived by the knapsack or clique separator, or when cuts
// will be sought in the tree (a tree option at 2 with linear constraints in
// the model, Gomory or lift-and-project cuts asked for), else 0. Returns 0.
int CUTSderiveAtRoot(ZV_context *ctx, const double jacValues[], MINLPlincons *store, int32_t printFlag,
                     FILE *debugFile, int32_t *active);
