// Limited-memory incomplete Cholesky factorisation with a diagonal shift
// search: L L^T ~ D A D + alpha I for a symmetric A, D the inverse square
// roots of the column norms, keeping per column of L the entries of the same
// column of A plus `fill` more, chosen by magnitude.
//
// Plain kernels: no context, no allocation, no output. Every index value is
// 1-based; arrays are passed by their first element. The strictly lower
// triangle is held in compressed columns: column j occupies positions
// colPtr[j] .. colPtr[j+1]-1 (1-based, colPtr[1] = 1).
#pragma once

#include <cstdint>

// Shift search. The factor arrays need room for n*fill + nnz entries.
// *alpha: on entry a lower bound for the shift (<= 0 selects 0.001), on exit
// the shift of the successful attempt in the scaled space. iwork holds 3n
// ints, work1 and work2 n doubles (work2 keeps the scaling D). Returns 0.
int inchol_shifted_factor(int32_t n, int64_t nnz, const double *a, const double *adiag,
                          const int64_t *acolPtr, const int32_t *arowIdx, double *l,
                          double *ldiag, int64_t *lcolPtr, int32_t *lrowIdx, int32_t fill,
                          double *alpha, int32_t *iwork, double *work1, double *work2);

// One attempt on a matrix held in the factor arrays (input layout on entry,
// L on success). *info = 0 on success, -j when the pivot of column j is not
// positive.
void inchol_factor(int32_t n, int64_t nnz, double *a, double *diag, int64_t *colPtr,
                   int32_t *rowIdx, int32_t fill, int32_t *info, int32_t *indr, int32_t *indf,
                   int32_t *list, double *w);

// Permutes keys[1..k] so that |x[keys[kth]]| is the kth smallest magnitude,
// with magnitudes <= it before and >= it after; x is indexed by key value.
void inchol_select_largest(int32_t k, const double *x, int32_t *keys, int32_t kth);

// Ascending sorts of k ints: straight insertion and heap sort.
void inchol_sort_insertion(int32_t k, int32_t *keys);
void inchol_sort_heap(int32_t k, int32_t *keys);

// In place: task 1 r := L^-1 r, task 2 r := L^-T r; other tasks leave r.
void inchol_solve_triangular(int32_t n, const double *l, const double *ldiag,
                             const int64_t *lcolPtr, const int32_t *lrowIdx, double *r,
                             int32_t task);
