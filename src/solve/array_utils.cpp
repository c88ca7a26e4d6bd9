/*
 * Sums sparse matrix entries into per-index totals, tests whether the loaded model is plain
 * linear, and copies arrays through the context's allocators. The three typed copy functions share
 * one template, so they treat null sources and empty counts alike. Both accumulators clear their
 * output first, so the caller need not zero it.
 */
#include "solve/array_utils.h"

#include <algorithm>
#include <cmath>

#include "context/item_arrays.h"
#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"

namespace {

constexpr int32_t kLinear = 1, kConstant = -1;

template <typename T>
void copyArray(ZV_context *zc, T **dst, int64_t count, const T *src) {
  if (src == nullptr) {
    freeArray(dst);
    return;
  }
  // At least one element is requested, so a zero count with a non-null src does not ask for an
  // empty block; a negative count likewise copies nothing.
  allocArray(zc, dst, static_cast<uint64_t>(std::max<int64_t>(count, 1)));
  std::copy(src, src + std::max<int64_t>(count, 0), *dst);
}

}  // namespace

void accumulateAbsEntries(ZV_context *zc, int32_t count, int64_t nnz, const double *values, const int32_t *index,
                          double *out) {
  vecDfill(zc, count, 0.0, out, 1);
  for (int64_t e = 0; e < nnz; ++e) out[index[e] - 1] += std::fabs(values[e]);
}

void accumulateSquaredEntries(ZV_context *zc, int oneBased, int symmetric, int32_t count, int64_t nnz,
                              const double *values, const int32_t *first, const int32_t *second, double *out) {
  vecDfill(zc, count, 0.0, out, 1);
  const int32_t base = oneBased != 0 ? 1 : 0;
  for (int64_t e = 0; e < nnz; ++e) {
    const double sq = values[e] * values[e];
    out[first[e] - base] += sq;
    // A diagonal entry must count once: a value of 3 adds 9 to one total on the diagonal, but 9 to
    // two totals off it.
    if (symmetric != 0 && second[e] != first[e]) out[second[e] - base] += sq;
  }
  for (int32_t k = 0; k < count; ++k) out[k] = std::sqrt(out[k]);
}

int isLinearModel(ZV_context *zc) {
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cType[i] != kLinear) return 0;
  }
  return (zc->objType == kLinear || zc->objType == kConstant) && zc->app_ncc == 0 ? 1 : 0;
}

void copyByteArray(ZV_context *zc, double **dst, int64_t count, const double *src) {
  copyArray(zc, dst, count, src);
}

void copyIntArray(ZV_context *zc, int32_t **dst, int64_t count, const int32_t *src) {
  copyArray(zc, dst, count, src);
}

void copyLongArray(ZV_context *zc, int64_t **dst, int64_t count, const int64_t *src) {
  copyArray(zc, dst, count, src);
}
