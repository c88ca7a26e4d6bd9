// Growing the per-item arrays of the application problem when variables or
// constraints are appended: entries [oldN, newN) get the family's default.
#pragma once

#include <cstdint>

#include "context/context.h"

void growArray(ZV_context *zc, int32_t **p, int64_t oldN, int64_t newN, int32_t fill);
void growArray(ZV_context *zc, double **p, int64_t oldN, int64_t newN, double fill);
void growArray(ZV_context *zc, char **p, int64_t oldN, int64_t newN, char fill);
void growArray(ZV_context *zc, char ***p, int64_t oldN, int64_t newN);  // new names NULL
// Sized only: the new entries are written by the evaluations.
void growArraySized(ZV_context *zc, double **p, int64_t newN);

// The same for the optional arrays that exist only once their setter ran.
template <typename T, typename... Fill>
void growIfPresent(ZV_context *zc, T **p, int64_t oldN, int64_t newN, Fill... fill) {
  if (*p != nullptr) growArray(zc, p, oldN, newN, fill...);
}

// An array of m constraint entries followed by n variable entries, after
// constraints [oldM, newM) were appended: the variable entries move up behind
// the new constraint entries, which start at 0.
void growConstraintsFirst(ZV_context *zc, double **p, int64_t oldM, int64_t newM, int64_t n);

// Row starts of a pattern over oldRows rows, extended to newRows: the rows
// added since the pattern was built are empty.
void growRowStarts(ZV_context *zc, int64_t **starts, int64_t oldRows, int64_t newRows);

// Frees the first n names of a name list and the list; sets it to NULL.
void freeNameList(char ***names, int64_t n);
// Frees the objective, variable and constraint names.
void freeNames(ZV_context *zc);

// Frees every per-variable and per-constraint array of the application
// problem and the derivative patterns built from the model store.
void freeItemArrays(ZV_context *zc);
