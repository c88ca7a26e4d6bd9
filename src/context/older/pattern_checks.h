// Checks of the Jacobian and Hessian patterns a host passes to the older
// loaders: index ranges (always) and repeated entries (with option
// datacheck).
#pragma once

#include <cstdint>

#include "context/api_call.h"
#include "context/context.h"

// Entry i: 0 <= jacIndexVars[i] < n, then 0 <= jacIndexCons[i] < m. The
// first failure prints the two lines and gives -511; else 0. The error is
// not recorded here.
int checkJacobianIndices(ZV_context *zc, int n, int m, int64_t nnzJ, const int32_t *jacIndexCons,
                         const int32_t *jacIndexVars);

// Entry i: 0 <= row < n, 0 <= column < n and column >= row (upper triangle).
// The first failure prints the two lines and gives -512; else 0.
int checkHessianIndices(ZV_context *zc, int n, int64_t nnzH, const int32_t *hessIndexRows,
                        const int32_t *hessIndexCols);

// 0 when no (row, column) pair occurs twice; else -1 with the repeated pair
// of the lowest row (its second occurrence in input order) in outRow,
// outCol. The indices must be in range.
int findDuplicateEntry(ZV_context *zc, int nCols, int nRows, int64_t nnz, const int32_t *rows,
                       const int32_t *cols, int *outRow, int *outCol);

// The errors of one pattern as errors of `call`: indexRc, the result of the
// index check (its lines printed already), is recorded when non-zero; then,
// with option datacheck, the first repeated entry gives duplicateCode with
// "ERROR: <what> index [row, column] defined multiple times.".
int recordPatternErrors(const ApiCall &call, int indexRc, const char *what, int duplicateCode, int nCols,
                        int nRows, int64_t nnz, const int32_t *rows, const int32_t *cols);
