// Back-end choice and argument helpers shared by the BLAS layer's sources.
#pragma once

#include <cstdint>

#include "linalg/blas.h"
#include "platform/mkl/mkl_cblas.h"

enum class BlasBackend { BuiltIn, Platform, Library };

// The back end of one call for the routine at table entry `entry`.
inline BlasBackend blasBackend(const ZV_context *zc, int entry) {
  if (zc == nullptr || zc->blasSelection == 0 || zc->blasSetUp != 1) return BlasBackend::BuiltIn;
  if (zc->blasSelection == 1 || zc->blasSelection == 4) return BlasBackend::Platform;
  if (zc->blasTable != nullptr && zc->blasTable->entries[entry] != nullptr) {
    return BlasBackend::Library;
  }
  return BlasBackend::BuiltIn;
}

// The run-time library's routine of a table entry, as its function type.
template <typename Fn>
inline Fn blasLibraryRoutine(const ZV_context *zc, int entry) {
  return reinterpret_cast<Fn>(zc->blasTable->entries[entry]);
}

// CBLAS codes of the selectors; a value outside the selector's range gives
// a code that the library rejects as invalid.
constexpr int CBLAS_COL_MAJOR = 102;
constexpr int CBLAS_ROW_MAJOR = 101;
inline int cblasTrans(BlasSelector t) { return t >= 1 && t <= 3 ? 110 + t : 0; }
inline int cblasUplo(BlasSelector u) { return u == 1 || u == 2 ? 120 + u : 0; }
inline int cblasDiag(BlasSelector d) { return d == 1 ? 132 : d == 2 ? 131 : 0; }
inline int cblasSide(BlasSelector s) { return s == 1 || s == 2 ? 140 + s : 0; }
inline mkl::CBLAS_TRANSPOSE mklTrans(BlasSelector t) {
  return static_cast<mkl::CBLAS_TRANSPOSE>(cblasTrans(t));
}
inline mkl::CBLAS_UPLO mklUplo(BlasSelector u) { return static_cast<mkl::CBLAS_UPLO>(cblasUplo(u)); }
inline mkl::CBLAS_DIAG mklDiag(BlasSelector d) { return static_cast<mkl::CBLAS_DIAG>(cblasDiag(d)); }
inline mkl::CBLAS_SIDE mklSide(BlasSelector s) { return static_cast<mkl::CBLAS_SIDE>(cblasSide(s)); }

// Prints the built-in code's bad-argument warning.
void blasBadParameter(ZV_context *zc, const char *routine, int argument);

// First element of a vector of len elements with increment inc (BLAS rule).
inline int64_t blasStart(int64_t len, int64_t inc) { return inc >= 0 ? 0 : (1 - len) * inc; }

inline int blasMax1(int v) { return v > 1 ? v : 1; }
