#include "linalg/sparse_gauss_newton.h"

#include <algorithm>

#include "context/alloc.h"
#include "linalg/sparse_ata.h"
#include "linalg/sparse_products.h"
#include "linalg/sparse_work.h"
#include "platform/mkl/mkl_spblas.h"

namespace {

constexpr int32_t kGaussNewtonHessian = 7;
constexpr int32_t kAlgorithmCg = 2;
constexpr int32_t kAlgorithmActive = 3;

// 0-based coordinate form (64-bit indices below 2^31) to compressed rows with
// ascending columns; perm[p] = the coordinate entry placed at position p.
void coordinatesToRows(ZV_context *zc, int32_t nrows, int64_t nnz, const int64_t *rows,
                       const int64_t *cols, int64_t *rowStart, int32_t *colsOut, int64_t *perm) {
  SparseWork<int64_t> fill(zc, nrows);
  std::fill(rowStart, rowStart + nrows + 1, int64_t{0});
  for (int64_t e = 0; e < nnz; ++e) ++rowStart[rows[e] + 1];
  int64_t longest = 0;
  for (int32_t i = 0; i < nrows; ++i) {
    longest = std::max(longest, rowStart[i + 1]);
    rowStart[i + 1] += rowStart[i];
  }
  for (int64_t e = 0; e < nnz; ++e) {
    const int64_t p = rowStart[rows[e]] + fill[rows[e]]++;
    colsOut[p] = static_cast<int32_t>(cols[e]);
    perm[p] = e;
  }

  SparseWork<int64_t> order(zc, longest);
  SparseWork<int32_t> colsCopy(zc, longest);
  SparseWork<int64_t> permCopy(zc, longest);
  for (int32_t i = 0; i < nrows; ++i) {
    const int64_t first = rowStart[i], length = rowStart[i + 1] - first;
    if (std::is_sorted(colsOut + first, colsOut + first + length)) continue;
    for (int64_t t = 0; t < length; ++t) {
      order[t] = t;
      colsCopy[t] = colsOut[first + t];
      permCopy[t] = perm[first + t];
    }
    std::stable_sort(order.get(), order.get() + length,
                     [&](int64_t s, int64_t t) { return colsCopy[s] < colsCopy[t]; });
    for (int64_t t = 0; t < length; ++t) {
      colsOut[first + t] = colsCopy[order[t]];
      perm[first + t] = permCopy[order[t]];
    }
  }
}

}  // namespace

void freeGaussNewtonStructure(ZV_context *zc) {
  freeInt64s(&zc->rsdJacCsrRowStart);
  freeInts(&zc->rsdJacCsrCols);
  freeInt64s(&zc->rsdJacCsrCols64);
  freeInt64s(&zc->rsdJacCsrPerm);
  freeDoubles(&zc->rsdJacCsrValues);
}

int setupGaussNewtonStructure(ZV_context *zc, int32_t *gnByProducts) {
  freeGaussNewtonStructure(zc);
  *gnByProducts = 0;
  if (zc->resolvedHessopt != kGaussNewtonHessian) return 0;
  if (zc->options.nlp_algorithm == kAlgorithmCg || zc->options.nlp_algorithm == kAlgorithmActive) {
    *gnByProducts = 1;
    return 0;
  }

  const int64_t nnz = zc->rsd_nnzJ;
  const int32_t nrows = zc->rsd_n;
  std::fill(zc->rsd_jac, zc->rsd_jac + nnz, 1.0);
  allocInt64s(zc, &zc->rsdJacCsrPerm, nnz);
  allocInts(zc, &zc->rsdJacCsrCols, nnz);
  allocInt64s(zc, &zc->rsdJacCsrCols64, nnz);
  allocDoubles(zc, &zc->rsdJacCsrValues, nnz);
  allocInt64s(zc, &zc->rsdJacCsrRowStart, int64_t{nrows} + 1);
  coordinatesToRows(zc, nrows, nnz, zc->rsd_jacIndexRsds, zc->rsd_jacIndexVars,
                    zc->rsdJacCsrRowStart, zc->rsdJacCsrCols, zc->rsdJacCsrPerm);
  for (int64_t k = 0; k < nnz; ++k) {
    zc->rsdJacCsrValues[k] = zc->rsd_jac[zc->rsdJacCsrPerm[k]];
    zc->rsdJacCsrCols64[k] = zc->rsdJacCsrCols[k];
  }

  int result = sparseAtAPattern(zc, nrows, zc->app_n, nnz, zc->rsdJacCsrRowStart, nullptr,
                                zc->rsdJacCsrCols64, &zc->app_nnzH);
  if (result == 0) {
    allocInts(zc, &zc->app_hessIndexVars1, zc->app_nnzH);
    allocInts(zc, &zc->app_hessIndexVars2, zc->app_nnzH);
    allocDoubles(zc, &zc->app_hess, zc->app_nnzH);
    result = sparseAtA(zc, 0, nrows, zc->app_n, nnz, zc->rsdJacCsrValues, zc->rsdJacCsrRowStart,
                       nullptr, zc->rsdJacCsrCols64, nullptr, nullptr, zc->app_hessIndexVars1,
                       zc->app_hessIndexVars2, zc->app_hess);
  }
  if (result != 0) freeGaussNewtonStructure(zc);
  return result;
}

void releaseLeastSquaresWork(ZV_context *zc) {
  freeGaussNewtonStructure(zc);
  if (!zc->leastSquares || !zc->gnByProducts) return;
  void **handles[] = {&zc->lsq_jacHandle, &zc->lsq_jtjHandle};
  for (void **slot : handles) {
    if (*slot != nullptr) mkl::mkl_sparse_destroy(static_cast<mkl::sparse_matrix_t>(*slot));
    *slot = nullptr;
  }
}

void lsqGradient(ZV_context *zc, double *g) {
  cooMatTransVec_64(zc, 0, zc->app_n, zc->rsd_n, zc->rsd_nnzJ, zc->rsd_jac, zc->rsd_jacIndexRsds,
                    zc->rsd_jacIndexVars, zc->rsd_r, g);
}
