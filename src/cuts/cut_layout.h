// The layout of rows for the separators that look for structure in them
// (clique and mixed-integer rounding): each row as a cut of a cut set with
// flag 'L' and its upper side as rhs, the variable bounds in the set's two
// work vectors, and a class per variable.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/separation_sets.h"

constexpr char kCutsLayoutFlag = 'L';  // a laid-out row reads coefs . x <= rhs

// Variable classes: 1 binary, 0 general integer, -1 continuous (the type
// minus 1). With promoteUnitIntegers an integer variable within [0, 1] is
// of class 1 as well.
void CUTSvariableClasses(int32_t n, const int32_t types[], const double lo[], const double up[],
                         bool promoteUnitIntegers, int32_t classes[]);

// Copies the n variable bounds into the set's work vectors (lower, upper).
void CUTSlayoutBounds(CUTScutSet *set, int32_t n, const double lo[], const double up[]);

// Cut k of the set: flag 'L', rhs up, entries from position start on.
void CUTSlayoutRow(CUTScutSet *set, int32_t k, int64_t start, int32_t nnz, double up);
