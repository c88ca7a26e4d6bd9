// Per-item arrays of the application problem: growing one (entries
// [oldN, newN) get the family's default; the adding builders grow through a
// ModelGrowth instead, context/model_growth.h) and releasing them.
#pragma once

#include <cstdint>

#include "context/context.h"

void growArray(ZV_context *zc, int32_t **p, int64_t oldN, int64_t newN, int32_t fill);
void growArray(ZV_context *zc, double **p, int64_t oldN, int64_t newN, double fill);
void growArray(ZV_context *zc, char **p, int64_t oldN, int64_t newN, char fill);
void growArray(ZV_context *zc, char ***p, int64_t oldN, int64_t newN);  // new names NULL

// Frees the first n names of a name list and the list; sets it to NULL.
void freeNameList(char ***names, int64_t n);
// Frees the objective, variable and constraint names.
void freeNames(ZV_context *zc);

// Frees every per-variable and per-constraint array of the application
// problem and the derivative patterns built from the model store.
void freeItemArrays(ZV_context *zc);
