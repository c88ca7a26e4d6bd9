// The continuous relaxation of a classic node as its subproblem context:
// the model with every variable continuous, the node's bounds, two rows per
// GUB split on the path to the root and, when the tree carries cut pools, a
// limited number of global cuts and of local cuts inherited from the
// ancestors. The pieces (GUB rows, the node-bound rule, cut counting and
// loading, the ancestors' cuts) serve the other node builders too.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"
#include "minlp/classic/node.h"

struct MINLPlincons;

constexpr int32_t kRelaxBuildFailed = -600;
// Statuses of one collection of ancestor cuts.
constexpr int32_t kAncestorCutsOk = 0;
constexpr int32_t kAncestorCutAddFailed = 2;
constexpr int32_t kAncestorCutRowFailed = 3;

// Builds (or, for a node sharing the root's subproblem, re-starts) the
// node's relaxation from the starting bounds xLo, xUp (n values; copied).
// lincons is only recorded in the subproblem record. 1 on success, -600 on
// a failed build; on the re-use path also -503, -204 or -205 passed on.
int32_t NODEinitAppRelaxation(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                              MINLPnode *node, int32_t useCuts);

// ---- GUB rows and node bounds ----
// GUB-split nodes from node up to the root, and their zero and one members.
void NODEcountGubBranchRows(const MINLPnode *node, int32_t *numNodes, int64_t *numNnz);
// For each such node, nearest first: a row over its zero side with bounds
// [0, 0], then one over its one side with [1, 1], all coefficients 1, type 1.
void NODEaddGubBranchRows(const MINLPnode *node, int32_t firstRow, int64_t firstNnz, int32_t rowTypes[],
                          double cLo[], double cUp[], int32_t jacCons[], int32_t jacVars[]);
// Tightens xLo, xUp (n values) by the decisions of the node and its ancestors.
void NODEapplyNodeBounds(const MINLPnode *node, int32_t n, double xLo[], double xUp[]);

// ---- Cuts of a pool ----
// The cuts of scope (1 local, 2 global) that become rows: in pool order,
// at most limit of them, each with two or more nonzeros. Their number and
// nonzeros are added to *rows and *nnz and the number stored in countOut.
void NODEcountPoolCuts(const CUTSpool *pool, int32_t scope, int32_t limit, int32_t *rows, int64_t *nnz,
                       int32_t *countOut);
// Writes those cuts' bounds, row type and entries from *rowPos and *nnzPos
// (both advanced) and turns every one-nonzero cut of the scope into a bound
// of xLo, xUp (a crossing within feasibility tolerance meets at the bound).
void NODEloadPoolCuts(ZV_context *ctx, const CUTSpool *pool, int32_t scope, int32_t limit, int32_t *rowPos,
                      int64_t *nnzPos, int32_t rowTypes[], int32_t jacCons[], int32_t jacVars[], double cLo[],
                      double cUp[], double xLo[], double xUp[]);
// The coefficients of the same selection from *nnzPos (advanced) of coefs.
void NODEloadPoolCutCoefs(const CUTSpool *pool, int32_t scope, int32_t limit, int64_t *nnzPos, double coefs[]);

// ---- Cuts of the ancestors ----
// Fills pool with the local cuts of the root's and every ancestor's own
// pool, then sorts it by activity at x (when given).
void NODEcollectAncestorCuts(ZV_context *ctx, CUTSpool *pool, const MINLPnode *node, const double x[]);
// Copies src's local cuts into dst. A duplicate of a dst cut (same
// nonzeros, coefficients and lower bound) is copied only when its upper
// bound is smaller, and then lowers the dst cut's upper bound too. Nothing
// when *status is not 0; a failure sets it to 2 or 3 after a message.
void NODEloadAncestorCuts(ZV_context *ctx, const CUTSpool *src, CUTSpool *dst, int32_t *status);
