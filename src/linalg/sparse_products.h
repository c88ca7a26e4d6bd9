// Sparse matrix-vector products in compressed-row and coordinate form.
//
// base is the index base (0 or 1) of every index array of the matrix,
// compressed-row pointers included. y is overwritten (zeroed first) except by
// cooSymMatVecAdd. Symmetric matrices store one triangle: an entry (i, j) with
// i != j stands for (i, j) and (j, i). Each product counts its call and times
// itself while the option debug is 1: A x in slot 34, A^T x in 35, H x in 36.
// From 10^5 entries on the compressed-row loops run on the OpenMP threads in
// row pieces (linalg/sparse_row_chunks.h): results are the same bit for bit
// on any number of threads; below that they are the serial loops'.
#pragma once

#include <cstdint>

#include "context/context.h"

// y = A x (nrows entries) and y = A^T x (ncols entries). With blasSelection 1
// the platform library computes the product: with create set over a handle made
// for this call, otherwise over the handle in *handleSlot, which stays the
// caller's. A failing library call falls back to the plain loop (with a debug
// line when debug is 1).
void csrMatVec(ZV_context *zc, int32_t base, int32_t create, int32_t ncols, int32_t nrows,
               int64_t nnz, void **handleSlot, const double *values, const int64_t *rowStart,
               const int64_t *cols, const double *x, double *y);
void csrMatTransVec(ZV_context *zc, int32_t base, int32_t create, int32_t ncols, int32_t nrows,
                    int64_t nnz, void **handleSlot, const double *values, const int64_t *rowStart,
                    const int64_t *cols, const double *x, double *y);

// y = H x for an n x n symmetric matrix stored as one triangle.
void csrSymMatVec(ZV_context *zc, int32_t base, int32_t n, const double *values,
                  const int64_t *rowStart, const int32_t *cols, const double *x, double *y);
// The same for the upper triangle with 64-bit columns; the platform library is
// used only with blasSelection 1, more than one thread and at least a million
// entries.
void csrSymMatVec_64(ZV_context *zc, int32_t base, int32_t create, int32_t n, void **handleSlot,
                     const double *values, const int64_t *rowStart, const int64_t *cols,
                     const double *x, double *y);

// Plain y = A x and y = A^T x with 32-bit columns.
void csrMatVec_32(ZV_context *zc, int32_t base, int32_t /*unused*/, int32_t nrows,
                  int64_t /*unused*/, const double *values, const int64_t *rowStart,
                  const int32_t *cols, const double *x, double *y);
void csrMatTransVec_32(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows,
                       int64_t /*unused*/, const double *values, const int64_t *rowStart,
                       const int32_t *cols, const double *x, double *y);

// Coordinate products over entries in any order. The general forms skip
// entries whose row lies outside [0, nrows); no form checks the columns.
void cooMatVec(ZV_context *zc, int32_t base, int32_t /*unused*/, int32_t nrows, int64_t nnz,
               const double *values, const int32_t *rows, const int32_t *cols, const double *x,
               double *y);
void cooMatTransVec(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows, int64_t nnz,
                    const double *values, const int32_t *rows, const int32_t *cols, const double *x,
                    double *y);
void cooMatTransVec_64(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows, int64_t nnz,
                       const double *values, const int64_t *rows, const int64_t *cols,
                       const double *x, double *y);
void cooSymMatVec(ZV_context *zc, int32_t base, int32_t n, int64_t nnz, const double *values,
                  const int32_t *rows, const int32_t *cols, const double *x, double *y);
// y := y + H x.
void cooSymMatVecAdd(ZV_context *zc, int32_t base, int32_t /*unused*/, int64_t nnz,
                     const double *values, const int32_t *rows, const int32_t *cols,
                     const double *x, double *y);
