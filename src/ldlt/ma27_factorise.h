// MA27 factorise entry: argument checks, sorting of the entries into pivot
// order, the frontal factorisation and the report.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "ldlt/ma27_controls.h"

// Factorise entry. A, LA, IW and LIW are the context's arrays of the linear
// system `systemId` (1-4) and the addresses of their length members; they may
// be grown and moved, so callers read them from the context afterwards.
void MA27BD(const int64_t *N, const int64_t *NZ, const int32_t *IRN, const int32_t *ICN,
            double *A, int64_t *LA, int64_t *IW, int64_t *LIW, const int64_t *IKEEP,
            const int64_t *NSTEPS, int64_t *MAXFRT, int64_t *IW1, int64_t *ICNTL,
            const double *CNTL, int64_t *INFO, ZV_context *zc, int32_t systemId);

namespace ma27 {

// Sorts the entries into rows by pivot position, each row headed by its
// diagonal (zero when absent), into the last NS positions of A and IW.
// Returns INFO(1) (0, 1, -3 or -4); ns receives the number of sorted entries.
int64_t ma27SortMatrix(int64_t n, int64_t nz, int64_t *ns, double *a, int64_t la,
                       const int32_t *irn, const int32_t *icn, int64_t *iw, int64_t liw,
                       const int64_t *position, int64_t *iw1, const int64_t *icntl,
                       int64_t *info);

}  // namespace ma27
