// Inertia test of the presolved Hessian of a QP on the parallel sparse
// solver (pardiso_64), used when the recorded linear solver is that solver or
// one numbered above it.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when the n x n symmetric matrix of the nnz entries (values already
// negated and shifted; 0-based rows and cols in either triangle; duplicates
// summed) has no negative eigenvalue. 0 when one is found, and 0 with the
// three warning lines when the analysis or factorisation fails.
int pardisoHasNoNegativeEigenvalue(ZV_context *zc, int32_t n, int64_t nnz, const double *values,
                                   const int32_t *rows, const int32_t *cols);
