// The separation row set of a node: the linear model rows nearest to the
// node's point (a ranged row followed by its negated copy, a lower-only row
// negated, so that every row reads a.x <= up where up is finite) and the
// pool's cuts; the reductions that leave rows over the integer variables;
// and the test that picks the rows a tree separator works on.
//
// ctx is the mixed-integer context (model types, options, statistics), sub
// the node relaxation's context (bounds and rows); the set's memory comes
// from sub, so that a node task on a worker thread writes only its own context.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

enum CUTSrowSetMode : int32_t {
  CUTS_ROWS_MODEL = 1,  // model rows
  CUTS_ROWS_POOL = 2,   // pool cuts
  CUTS_ROWS_BOTH = 3,
};

// Builds rowSet (released by the caller with CUTSrowSetFree whatever the
// result): 0, or -1 when the solve's time limit was reached while filling it.
int CUTSbuildRowSet(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const CUTSpool *pool, const double x[],
                    int32_t mode);

// Constraint row of sub: its nonzeros and its sides net of the constraint's
// constant (an infinite side stays as it is), so that lo <= a.x <= up.
void CUTSgetModelRow(const ZV_context *sub, int32_t row, int32_t *nnz, double coefs[], int32_t cols[], double *lo,
                     double *up);
// The sides of that constraint alone, net of its constant.
void CUTSgetModelRowSides(const ZV_context *sub, int32_t row, double *lo, double *up);

// Leaves every row with a finite side over the integer variables: an integer
// variable fixed in sub at x moves into the sides, a continuous one is
// relaxed over its bounds in ctx. Coefficients set to 0 stay in the rows. 0.
int CUTSreduceRows(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const double x[], int32_t mode);
int CUTSreduceRowsAtRoot(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const double x[]);
int CUTSreduceRowsAtNode(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const double x[]);

// 1 when row of the set is worth separating at x: it has a coefficient other
// than 0, x satisfies it, and it is not a row led by a zero coefficient on a
// variable fixed at 0 with up >= 0; else 0.
int CUTSrowIsCandidate(const ZV_context *ctx, const CUTSrowSet *rowSet, const double x[], int32_t row);

// False for the older appended rows of a large set: when it holds more than
// 2000 rows beyond the model's app_m constraints, only the last 2000 of
// those take part in a tree separation.
bool CUTSrowInAppendedWindow(const ZV_context *ctx, const CUTSrowSet *rowSet, int32_t row);
