// MA27 frontal factorisation: walks the assembly tree, assembles each front
// from the sorted input rows and the stacked contribution blocks, eliminates
// with 1x1 and 2x2 pivots and stores the factors at the front of A and IW.
// Shortages of IW or A are met by compressing the stacks and then by growing
// the context's arrays of the given system.
#pragma once

#include <cstdint>

#include "context/context.h"

namespace ma27 {

// The factorisation arrays; a and iw are replaced and la/liw updated when an
// array is grown.
struct FactorArrays {
  double *a;
  int64_t *la;
  int64_t *iw;
  int64_t *liw;
};

// ns: number of sorted entries at the end of A and IW. position, assemblies
// and eliminations are the columns of IKEEP. iw1 is a work vector of n.
void ma27Factor(int64_t n, int64_t ns, FactorArrays &arrays, const int64_t *position,
                const int64_t *assemblies, const int64_t *eliminations, int64_t nsteps,
                int64_t *maxfrt, int64_t *iw1, int64_t *icntl, const double *cntl,
                int64_t *info, ZV_context *zc, int32_t systemId);

}  // namespace ma27
