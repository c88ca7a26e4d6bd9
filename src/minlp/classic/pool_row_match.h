// Matching a linear row against the cuts of a pool: the same nonzeros,
// coefficients and lower bound under the same hash key make a repeat; the
// upper bounds may differ, since a repeat with a smaller one tightens.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"

// The first cut of pool under key that repeats the row (nnz entries of
// cols and coefs, lower bound lo; inf the bound range), or -1.
int32_t NODEfindPoolRepeat(CUTSpool *pool, int32_t n, uint64_t key, int32_t nnz, const int32_t cols[],
                           const double coefs[], double lo, double inf);
// A derived row against the pool: without a repeat add = 1; with one, index
// is the repeated cut, add = 0, and tighten = 1 when the row's upper bound
// is below the stored one (else tighten stays as it was).
void NODEmatchPoolRow(CUTSpool *pool, int32_t n, int32_t *add, int32_t *tighten, int32_t *index, int32_t nnz,
                      double lo, double up, double inf, uint64_t key, const int32_t cols[], const double coefs[]);
