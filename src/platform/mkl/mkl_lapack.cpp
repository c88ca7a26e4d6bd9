/*
 * Narrows the integer arguments of dsyev for a 32-bit Fortran LAPACK and widens the returned info,
 * refusing values that do not fit.
 */
#include "platform/mkl/mkl_lapack.h"

#include <cstddef>

// The two trailing parameters are the hidden character lengths of Fortran, passed by value.
extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info, std::size_t jobzLen, std::size_t uploLen);

namespace mkl {

namespace {

// Argument positions of dsyev.
constexpr MKL_INT kArgN = 3, kArgLda = 5, kArgLwork = 8;

}  // namespace

void dsyev(const char *jobz, const char *uplo, const MKL_INT *n, double *a, const MKL_INT *lda, double *w,
           double *work, const MKL_INT *lwork, MKL_INT *info) {
  if (!fitsInt(*n)) {
    *info = -kArgN;
    return;
  }
  if (!fitsInt(*lda)) {
    *info = -kArgLda;
    return;
  }
  if (!fitsInt(*lwork)) {
    *info = -kArgLwork;
    return;
  }
  const int n32 = static_cast<int>(*n), lda32 = static_cast<int>(*lda), lwork32 = static_cast<int>(*lwork);
  // A separate int is needed because LAPACK would write just four of the eight bytes of *info.
  int info32 = 0;
  dsyev_(jobz, uplo, &n32, a, &lda32, w, work, &lwork32, &info32, 1, 1);
  *info = info32;
}

}  // namespace mkl
