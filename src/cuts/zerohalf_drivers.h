// The two zero-half drivers of branch and bound. The root driver halves
// single linear constraints of the model (scaled by the gcd of their data)
// into the linear-row store; the tree driver separates the integer rows of
// a node's row set with the zero-half separator and hands the cuts to the
// node's pool. Both keep the zero-half record of the family statistics.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/linear_row_store.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"
#include "cuts/zerohalf_buffer.h"
#include "zorvan.h"

constexpr double kZhIntegralTolerance = 1e-15;  // a coefficient this close to an integer is that integer

// True for a column of integer or binary type in ctx.
inline bool zhIsIntegerColumn(const ZV_context *ctx, int32_t j) {
  return ctx->app_xType != nullptr &&
         (ctx->app_xType[j] == ZVL_VARTYPE_INTEGER || ctx->app_xType[j] == ZVL_VARTYPE_BINARY);
}

// The tree driver: ctx is the mixed-integer context (model, options,
// statistics), nodeCtx the node relaxation's (every working array comes from
// it), x its solution. Skipped nodes follow the family's skip protocol
// (force: never skipped); with skipSeparation set the separator is not
// called. Cuts go to pool as local cuts of family 3; under automatic skipping
// the skip period is then computed from the pool, and is 32 after a call
// that added none. lambda and extra are not used. Returns 0.
int CUTSaddZeroHalfTree(ZV_context *ctx, ZV_context *nodeCtx, const double x[], const double *lambda, void *extra,
                        CUTSpool *pool, int skipSeparation, CUTSrowSet *rowSet, int force);

// The root driver: every linear constraint over integer columns with
// integral coefficients (the first 10000 of them) is examined on each
// finite side, side net of the constraint's constant; a side whose
// coefficients are all even after dividing by the gcd of its data, and its
// right-hand side odd, enters store halved (Σ a/2 x <= floor(G/2), family 3).
// jacValues are the Jacobian values at the start point. The solve's time
// limit stops it, keeping what it stored. printFlag and debugFile are not
// used. *examined: constraints selected; *derived: rows stored.
void CUTSaddZeroHalfRoot(ZV_context *ctx, const double jacValues[], int printFlag, FILE *debugFile,
                         MINLPlincons *store, int32_t *examined, int32_t *derived);

// The pure integer system the tree driver builds from a row set at x: the
// rows of kind L (up < 1e9, lo <= -1e9), G (lo > -1e9, up >= 1e9) or E (both
// finite, ceil(up) = floor(lo)) whose every entry is on an integer column
// and integral within 1e-15, that are candidates at x, hold at x with their
// integer coefficients, have no column unbounded both ways and are not among
// the older appended rows (of more than 2000 rows beyond the model's, only
// the last 2000 take part). Bounds of ctx as integers, +-1000000000 beyond
// 1e9; right-hand side ceil(up) (L, E) or floor(lo) (G).
struct ZEROHALFtreeSystem {
  int32_t rows = 0;
  int32_t columns = 0;
  int64_t nonzeros = 0;
  ZhArray<int32_t> setRow;  // per row: its row in the set
  ZhArray<int64_t> rowStart;
  ZhArray<int32_t> rowLength;
  ZhArray<int32_t> colIndex;
  ZhArray<int32_t> coef;
  ZhArray<int32_t> rhs;
  ZhArray<char> sense;
  ZhArray<int32_t> lower;
  ZhArray<int32_t> upper;
};

void CUTSzeroHalfTreeSystem(ZV_context *ctx, ZV_context *nodeCtx, const CUTSrowSet &rowSet, const double x[],
                            ZEROHALFtreeSystem *system);
