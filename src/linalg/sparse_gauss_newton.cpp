/*
 * Keeps a compressed-row copy of the residual Jacobian, derives the pattern of the Gauss-Newton
 * Hessian from it, and forms the least-squares gradient. Setup drops the old copy, converts the
 * coordinate Jacobian, counts the entries of the product, allocates the Hessian arrays and then
 * has the pattern written. The gradient reads the coordinate arrays directly and does not need the
 * copy.
 */
#include "linalg/sparse_gauss_newton.h"

#include "context/alloc.h"
#include "linalg/sparse_ata.h"
#include "linalg/sparse_convert.h"
#include "linalg/sparse_products.h"
#include "linalg/vector_kernels.h"
#include "platform/mkl/mkl_spblas.h"

namespace {

constexpr int32_t kGaussNewtonHessian = 7;
constexpr int32_t kAlgorithmCg = 2;
constexpr int32_t kAlgorithmActive = 3;

}  // namespace

void freeGaussNewtonStructure(ZV_context *zc) {
  freeInt64s(&zc->rsdJacCsrRowStart);
  freeInts(&zc->rsdJacCsrCols);
  freeInt64s(&zc->rsdJacCsrCols64);
  freeInt64s(&zc->rsdJacCsrPerm);
  freeDoubles(&zc->rsdJacCsrValues);
}

int setupGaussNewtonStructure(ZV_context *zc, int32_t *gnByProducts) {
  // Freed before the early returns, so a switch to another Hessian or algorithm leaves no stale
  // copy behind.
  freeGaussNewtonStructure(zc);
  *gnByProducts = 0;
  if (zc->resolvedHessopt != kGaussNewtonHessian) return 0;
  if (zc->options.nlp_algorithm == kAlgorithmCg || zc->options.nlp_algorithm == kAlgorithmActive) {
    *gnByProducts = 1;
    return 0;
  }

  const int64_t nnz = zc->rsd_nnzJ;
  const int32_t nrows = zc->rsd_n;
  // The pattern does not depend on values, so ones stand in; whatever rsd_jac held before is
  // overwritten.
  vecDfill_64(zc, nnz, 1.0, zc->rsd_jac, 1);
  allocInt64s(zc, &zc->rsdJacCsrPerm, nnz);
  allocInts(zc, &zc->rsdJacCsrCols, nnz);
  allocInt64s(zc, &zc->rsdJacCsrCols64, nnz);
  allocDoubles(zc, &zc->rsdJacCsrValues, nnz);
  allocInt64s(zc, &zc->rsdJacCsrRowStart, int64_t{nrows} + 1);
  int64_t converted = 0;
  cooToCsr(zc, 1, 0, nrows, zc->app_n, nnz, zc->rsd_jacIndexRsds, zc->rsd_jacIndexVars,
           &converted, zc->rsdJacCsrRowStart, zc->rsdJacCsrCols, zc->rsdJacCsrPerm);
  for (int64_t k = 0; k < nnz; ++k) {
    zc->rsdJacCsrValues[k] = zc->rsd_jac[zc->rsdJacCsrPerm[k]];
    // The triple product takes 64-bit columns while the conversion yields 32-bit ones, hence the
    // second array.
    zc->rsdJacCsrCols64[k] = zc->rsdJacCsrCols[k];
  }

  // The count must come first because it sizes the Hessian arrays.
  int result = sparseAtAPattern(zc, nrows, zc->app_n, nnz, zc->rsdJacCsrRowStart, nullptr,
                                zc->rsdJacCsrCols64, &zc->app_nnzH);
  if (result == 0) {
    allocInts(zc, &zc->app_hessIndexVars1, zc->app_nnzH);
    allocInts(zc, &zc->app_hessIndexVars2, zc->app_nnzH);
    allocDoubles(zc, &zc->app_hess, zc->app_nnzH);
    // Mode 0 writes positions; app_hess gets its storage here but no values.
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
  // Slots are cleared after destruction, so a repeated call finds nothing to destroy.
  for (void **slot : handles) {
    if (*slot != nullptr) mkl::mkl_sparse_destroy(static_cast<mkl::sparse_matrix_t>(*slot));
    *slot = nullptr;
  }
}

void lsqGradient(ZV_context *zc, double *g) {
  cooMatTransVec_64(zc, 0, zc->app_n, zc->rsd_n, zc->rsd_nnzJ, zc->rsd_jac, zc->rsd_jacIndexRsds,
                    zc->rsd_jacIndexVars, zc->rsd_r, g);
}
