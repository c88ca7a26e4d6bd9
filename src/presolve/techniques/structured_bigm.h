// The two steps of the big-M reduction (entry presolveStructuredBigMCoefficients
// in presolve_techniques.h): the link rows x <= K b that switch continuous
// variables off with a binary, and the lowering of M in the rows that such
// a binary switches.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

// Kinds of rows by their working sides.
enum BigMRowKind : int32_t {
  BIGM_ROW_NONE = -1,  // removed or free
  BIGM_ROW_LOWER = 1,
  BIGM_ROW_UPPER = 2,
  BIGM_ROW_RANGE = 3,
  BIGM_ROW_EQUAL = 4,
};

// link (per variable): > 0 for a binary, the number of variables it
// switches; -1 - b for a variable switched by binary b; 0 otherwise.
// switchOf (per row): -2 link rows and unstructured rows, the binary of a
// big-M row, -1 not examined. Returns the number of switching binaries.
int identifyBinarySwitches(ZV_context *zc, PresolveData *pd, int32_t *link, int32_t *switchOf, const int32_t *rowKind,
                           const double *cUp, const double *cLo, const double *xLoBnds);
// Lowers M to the row's value at the origin where that is tighter by more
// than presolve_tol; the number of coefficients changed, 0 when the origin
// cannot be evaluated.
int tightenBigMCoefficients(ZV_context *zc, PresolveData *pd, const int32_t *link, const int32_t *switchOf,
                            const int32_t *rowKind);
