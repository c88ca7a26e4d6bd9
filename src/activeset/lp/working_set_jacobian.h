// The triplets of the working-set Jacobian from the one-sided row Jacobian.
#pragma once

#include <cstdint>

// Entries of the working rows (row := its working position), then one entry
// per active bound: row nActiveEq + nActiveIneq + k for the k-th bound,
// column j + 1, +1 at a lower and -1 at an upper bound. All 1-based.
void buildWorkingSetJacobian(int32_t n, int32_t nRows, int32_t nActiveEq, int32_t nActiveIneq, int64_t *nnzOut,
                             int64_t rowJacNnz, const int32_t *wsVar, const int32_t *wsRow, const double *jacValues,
                             const int32_t *jacRow, const int32_t *jacCol, double *outValues, int32_t *outRow,
                             int32_t *outCol);
