// Platform LAPACK with 64-bit integers (MKL's ILP64 interface), every
// argument by address as in Fortran.
//
// The Debian build forwards to the system LAPACK, whose integers are 32 bits
// wide: a call whose order, leading dimension or work length does not fit is
// refused with the position of the first such argument as a negative info,
// and nothing is written.
#pragma once

#include "platform/mkl/mkl_cblas.h"

namespace mkl {

// All eigenvalues (ascending, into w) and, with jobz 'V', the orthonormal
// eigenvectors (over a, column j for w[j]) of the symmetric n-by-n matrix
// whose uplo ('U' or 'L') triangle a holds. lwork -1 asks for the best work
// length in work[0]. info 0, -i for a bad argument i, i > 0 when the
// iteration did not converge.
void dsyev(const char *jobz, const char *uplo, const MKL_INT *n, double *a, const MKL_INT *lda, double *w,
           double *work, const MKL_INT *lwork, MKL_INT *info);

}  // namespace mkl
