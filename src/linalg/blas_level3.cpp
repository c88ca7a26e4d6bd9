// Level-3 functions of the BLAS layer and their built-in code.
#include "linalg/blas_dispatch.h"
#include "linalg/kernel_timing.h"

namespace {

// Column-major view of a matrix.
struct Mat {
  double *p;
  int64_t ld;
  // Element (i, j) lies j whole columns of ld doubles past p, then i further. With ld = 4, element
  // (1, 2) is p[9]. The 64-bit types keep j * ld from overflowing an int on large matrices.
  double &operator()(int64_t i, int64_t j) const { return p[i + j * ld]; }
};
// Read-only counterpart of Mat. Its operator returns a value, so the kernels cannot write to an
// input matrix through it.
struct ConstMat {
  const double *p;
  int64_t ld;
  double operator()(int64_t i, int64_t j) const { return p[i + j * ld]; }
};

// Rows first..last-1 of column j of c := beta*c (beta = 0 stores zeros).
void scaleColumn(Mat c, int j, int first, int last, double beta) {
  if (beta == 1.0) return;
  // Zero is stored rather than multiplied in, because 0 * NaN is NaN. With beta = 0 the old
  // contents are never read and may be uninitialised.
  for (int i = first; i < last; ++i) c(i, j) = beta == 0.0 ? 0.0 : beta * c(i, j);
}

// Computes C := alpha*op(A)*op(B) + beta*C one column of C at a time. A plain A is walked down its
// columns, adding multiples of them to C(:, j). A transposed A is handled with dot products, which
// also run down its columns. Both keep the inner loop contiguous in A.
void builtinGemm(bool transA, bool transB, int m, int n, int k, double alpha, ConstMat A,
                 ConstMat B, double beta, Mat C) {
  // Without a product term only the scaling by beta remains, and neither A nor B is read.
  if (alpha == 0.0) {
    for (int j = 0; j < n; ++j) scaleColumn(C, j, 0, m, beta);
    return;
  }
  for (int j = 0; j < n; ++j) {
    if (!transA) {
      // Scaling must come before the accumulation below, otherwise beta would also multiply the
      // new terms.
      scaleColumn(C, j, 0, m, beta);
      for (int l = 0; l < k; ++l) {
        const double b = transB ? B(j, l) : B(l, j);
        // A zero multiplier skips the whole column update, so a NaN or infinity in A(:, l) does
        // not reach C through this branch.
        if (b == 0.0) continue;
        const double temp = alpha * b;
        for (int i = 0; i < m; ++i) C(i, j) += temp * A(i, l);
      }
    } else {
      for (int i = 0; i < m; ++i) {
        double temp = 0.0;
        for (int l = 0; l < k; ++l) temp += A(l, i) * (transB ? B(j, l) : B(l, j));
        // The dot product is finished before C(i, j) is touched, and for beta = 0 the old element
        // is not read at all.
        C(i, j) = beta == 0.0 ? alpha * temp : alpha * temp + beta * C(i, j);
      }
    }
  }
}

// A factor of zero is really multiplied here, so NaN entries stay NaN, unlike in scaleColumn with
// beta = 0.
void scaleMatrixColumn(Mat B, int j, int m, double s) {
  for (int i = 0; i < m; ++i) B(i, j) *= s;
}
// B(:, j) += s * B(:, l)
void addColumn(Mat B, int j, int l, int m, double s) {
  for (int i = 0; i < m; ++i) B(i, j) += s * B(i, l);
}

// Multiplies in place, with no workspace. Each of the eight side/triangle/transpose cases picks
// the loop direction in which an entry of B is overwritten only once no later step needs its old
// value. Only the chosen triangle of A is read, and its diagonal only when nonUnit is set. The
// caller deals with alpha = 0 beforehand.
void builtinTrmm(bool left, bool upper, bool trans, bool nonUnit, int m, int n, double alpha,
                 ConstMat A, Mat B) {
  if (left && !trans) {  // B := alpha*A*B
    for (int j = 0; j < n; ++j) {
      if (upper) {
        // Ascending k reads B(k, j) before any later step adds to it. With A = [2 3; 0 4], alpha =
        // 1 and column (1, 5), k = 0 stores 2, then k = 1 adds 5*3 to give 17 and stores 20.
        for (int k = 0; k < m; ++k) {
          if (B(k, j) == 0.0) continue;
          double temp = alpha * B(k, j);
          for (int i = 0; i < k; ++i) B(i, j) += temp * A(i, k);
          // The diagonal factor comes in after the update loop, since the rows above need alpha
          // times the old B(k, j) alone.
          if (nonUnit) temp *= A(k, k);
          B(k, j) = temp;
        }
      } else {
        // For a lower triangle the updates go to rows below k, so k descends to keep the rows
        // still to be read unchanged.
        for (int k = m - 1; k >= 0; --k) {
          if (B(k, j) == 0.0) continue;
          const double temp = alpha * B(k, j);
          // temp keeps the value without the diagonal factor, which the loop over the rows below
          // still needs.
          B(k, j) = temp;
          if (nonUnit) B(k, j) *= A(k, k);
          for (int i = k + 1; i < m; ++i) B(i, j) += temp * A(i, k);
        }
      }
    }
  } else if (left) {  // B := alpha*A^T*B
    for (int j = 0; j < n; ++j) {
      if (upper) {
        // Row i depends on the old rows above it, so the last row is finished first.
        for (int i = m - 1; i >= 0; --i) {
          double temp = B(i, j);
          if (nonUnit) temp *= A(i, i);
          for (int k = 0; k < i; ++k) temp += A(k, i) * B(k, j);
          B(i, j) = alpha * temp;
        }
      } else {
        // Row i depends on the old rows below it, so here the first row is finished first.
        for (int i = 0; i < m; ++i) {
          double temp = B(i, j);
          if (nonUnit) temp *= A(i, i);
          for (int k = i + 1; k < m; ++k) temp += A(k, i) * B(k, j);
          B(i, j) = alpha * temp;
        }
      }
    }
  } else if (!trans) {  // B := alpha*B*A
    // Finishes column j of B from its own old value and the old columns kFirst..kLast-1. Those
    // columns must not have been processed yet, which is why the upper case runs j downwards and
    // the lower case upwards.
    auto column = [&](int j, int kFirst, int kLast) {
      double temp = alpha;
      if (nonUnit) temp *= A(j, j);
      scaleMatrixColumn(B, j, m, temp);
      for (int k = kFirst; k < kLast; ++k) {
        if (A(k, j) != 0.0) addColumn(B, j, k, m, alpha * A(k, j));
      }
    };
    if (upper) {
      for (int j = n - 1; j >= 0; --j) column(j, 0, j);
    } else {
      for (int j = 0; j < n; ++j) column(j, j + 1, n);
    }
  } else {  // B := alpha*B*A^T
    // Works the other way round from the untransposed case: column k is first spread into the
    // columns jFirst..jLast-1 and only then scaled. Scaling it earlier would put the diagonal
    // factor into their sums.
    auto column = [&](int k, int jFirst, int jLast) {
      for (int j = jFirst; j < jLast; ++j) {
        if (A(j, k) != 0.0) addColumn(B, j, k, m, alpha * A(j, k));
      }
      double temp = alpha;
      if (nonUnit) temp *= A(k, k);
      if (temp != 1.0) scaleMatrixColumn(B, k, m, temp);
    };
    // Column k must still hold its old value when it is spread. For an upper triangle it receives
    // terms only from columns after k, so k ascends; for a lower triangle it descends.
    if (upper) {
      for (int k = 0; k < n; ++k) column(k, 0, k);
    } else {
      for (int k = n - 1; k >= 0; --k) column(k, k + 1, n);
    }
  }
}

// Solves in place, so B enters as the right-hand side and leaves as X. The loop directions are the
// reverse of those in builtinTrmm, because each step needs unknowns already solved rather than old
// values. There is no test for a zero diagonal: a singular A gives infinities or NaN, not an
// error.
void builtinTrsm(bool left, bool upper, bool trans, bool nonUnit, int m, int n, double alpha,
                 ConstMat A, Mat B) {
  if (left && !trans) {  // A*X = alpha*B
    for (int j = 0; j < n; ++j) {
      if (alpha != 1.0) scaleMatrixColumn(B, j, m, alpha);
      if (upper) {
        // Back substitution: once B(k, j) is solved, its contribution is taken out of the rows
        // above. With A = [2 3; 0 4] and column (17, 20), k = 1 gives 20/4 = 5 and leaves 17 - 5*3
        // = 2, then k = 0 gives 2/2 = 1.
        for (int k = m - 1; k >= 0; --k) {
          if (B(k, j) == 0.0) continue;
          if (nonUnit) B(k, j) /= A(k, k);
          for (int i = 0; i < k; ++i) B(i, j) -= B(k, j) * A(i, k);
        }
      } else {
        for (int k = 0; k < m; ++k) {
          if (B(k, j) == 0.0) continue;
          if (nonUnit) B(k, j) /= A(k, k);
          for (int i = k + 1; i < m; ++i) B(i, j) -= B(k, j) * A(i, k);
        }
      }
    }
  } else if (left) {  // A^T*X = alpha*B
    for (int j = 0; j < n; ++j) {
      if (upper) {
        // The transpose of an upper triangle is lower, so this is forward substitution: rows
        // 0..i-1 already hold the solution when row i is computed.
        for (int i = 0; i < m; ++i) {
          double temp = alpha * B(i, j);
          for (int k = 0; k < i; ++k) temp -= A(k, i) * B(k, j);
          if (nonUnit) temp /= A(i, i);
          B(i, j) = temp;
        }
      } else {
        for (int i = m - 1; i >= 0; --i) {
          double temp = alpha * B(i, j);
          for (int k = i + 1; k < m; ++k) temp -= A(k, i) * B(k, j);
          if (nonUnit) temp /= A(i, i);
          B(i, j) = temp;
        }
      }
    }
  } else if (!trans) {  // X*A = alpha*B
    // Column j is scaled by alpha, freed of the columns already solved, then divided by the
    // diagonal. Alpha must come first, because the solved columns subtracted here already contain
    // it.
    auto column = [&](int j, int kFirst, int kLast) {
      if (alpha != 1.0) scaleMatrixColumn(B, j, m, alpha);
      for (int k = kFirst; k < kLast; ++k) {
        if (A(k, j) != 0.0) addColumn(B, j, k, m, -A(k, j));
      }
      if (nonUnit) scaleMatrixColumn(B, j, m, 1.0 / A(j, j));
    };
    if (upper) {
      for (int j = 0; j < n; ++j) column(j, 0, j);
    } else {
      for (int j = n - 1; j >= 0; --j) column(j, j + 1, n);
    }
  } else {  // X*A^T = alpha*B
    // Column k is solved without alpha and taken out of the columns still waiting, which are
    // unscaled as well. Alpha is applied last, once nothing else reads column k; applying it
    // earlier would count it twice in the others.
    auto column = [&](int k, int jFirst, int jLast) {
      if (nonUnit) scaleMatrixColumn(B, k, m, 1.0 / A(k, k));
      for (int j = jFirst; j < jLast; ++j) {
        if (A(j, k) != 0.0) addColumn(B, j, k, m, -A(j, k));
      }
      if (alpha != 1.0) scaleMatrixColumn(B, k, m, alpha);
    };
    if (upper) {
      for (int k = n - 1; k >= 0; --k) column(k, 0, k);
    } else {
      for (int k = 0; k < n; ++k) column(k, k + 1, n);
    }
  }
}

// Updates one triangle of C with alpha*A*A^T, or alpha*A^T*A when trans is set. The opposite
// triangle is neither read nor written.
void builtinSyrk(bool upper, bool trans, int n, int k, double alpha, ConstMat A, double beta,
                 Mat C) {
  for (int j = 0; j < n; ++j) {
    // Row range of column j inside the stored triangle, diagonal included. For n = 4 and j = 2 it
    // is rows 0..2 when upper and rows 2..3 when lower.
    const int first = upper ? 0 : j;
    const int last = upper ? j + 1 : n;
    if (alpha == 0.0) {
      scaleColumn(C, j, first, last, beta);
    } else if (!trans) {
      scaleColumn(C, j, first, last, beta);
      for (int l = 0; l < k; ++l) {
        if (A(j, l) == 0.0) continue;
        const double temp = alpha * A(j, l);
        for (int i = first; i < last; ++i) C(i, j) += temp * A(i, l);
      }
    } else {
      for (int i = first; i < last; ++i) {
        double temp = 0.0;
        for (int l = 0; l < k; ++l) temp += A(l, i) * A(l, j);
        C(i, j) = beta == 0.0 ? alpha * temp : alpha * temp + beta * C(i, j);
      }
    }
  }
}

// Checks shared by dtrmm and dtrsm.
int triangularMatrixCheck(BlasSelector side, BlasSelector uplo, BlasSelector transa,
                          BlasSelector diag, int m, int n, int lda, int ldb) {
  // A is square and multiplies B from the left with order m, or from the right with order n.
  const int nrowa = side == 1 ? m : n;
  // Each result is the position of the offending argument in the routine's list, counted without
  // the context, so lda is 9 and ldb is 11. The first failure wins, and 0 means that all tests
  // passed.
  if (side != 1 && side != 2) return 1;
  if (uplo != 1 && uplo != 2) return 2;
  if (transa < 1 || transa > 3) return 3;
  if (diag != 1 && diag != 2) return 4;
  if (m < 0) return 5;
  if (n < 0) return 6;
  if (lda < blasMax1(nrowa)) return 9;
  if (ldb < blasMax1(m)) return 11;
  return 0;
}

}  // namespace

void blasDgemm(ZV_context *zc, BlasSelector transa, BlasSelector transb, const int *m,
               const int *n, const int *k, const double *alpha, const double *a,
               const int *lda, const double *b, const int *ldb, const double *beta, double *c,
               const int *ldc) {
  // Returns before a back end is chosen or the arguments are checked, so a call that cannot change
  // C succeeds even with a bad selector or leading dimension.
  if (*m == 0 || *n == 0 || ((*alpha == 0.0 || *k == 0) && *beta == 1.0)) return;
  BlasTiming timing(zc);
  // The platform and run-time library cases return right after their call. The argument checks
  // below therefore run only ahead of the built-in code.
  switch (blasBackend(zc, BLAS_ENTRY_DGEMM)) {
    case BlasBackend::Platform:
      mkl::cblas_dgemm(mkl::CblasColMajor, mklTrans(transa), mklTrans(transb), *m, *n, *k,
                       *alpha, a, *lda, b, *ldb, *beta, c, *ldc);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDgemm>(zc, BLAS_ENTRY_DGEMM)(
          CBLAS_COL_MAJOR, cblasTrans(transa), cblasTrans(transb), *m, *n, *k, *alpha, a, *lda,
          b, *ldb, *beta, c, *ldc);
      return;
    case BlasBackend::BuiltIn: break;
  }
  // Row counts of A and B as stored, which bound their leading dimensions. For a transposed A with
  // m = 3 and k = 5, the stored matrix has 5 rows.
  const int nrowa = transa == 1 ? *m : *k;
  const int nrowb = transb == 1 ? *k : *n;
  int info = 0;
  // Selector 3 is rejected here, while the triangular routines and dsyrk accept it.
  if (transa != 1 && transa != 2) info = 1;
  else if (transb != 1 && transb != 2) info = 2;
  else if (*m < 0) info = 3;
  else if (*n < 0) info = 4;
  else if (*k < 0) info = 5;
  else if (*lda < blasMax1(nrowa)) info = 8;
  else if (*ldb < blasMax1(nrowb)) info = 10;
  else if (*ldc < blasMax1(*m)) info = 13;
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dgemm", info);
    return;
  }
  builtinGemm(transa == 2, transb == 2, *m, *n, *k, *alpha, {a, *lda}, {b, *ldb}, *beta,
              {c, *ldc});
}

void blasDtrmm(ZV_context *zc, BlasSelector side, BlasSelector uplo, BlasSelector transa,
               BlasSelector diag, const int *m, const int *n, const double *alpha,
               const double *a, const int *lda, double *b, const int *ldb) {
  if (*m == 0 || *n == 0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DTRMM)) {
    case BlasBackend::Platform:
      mkl::cblas_dtrmm(mkl::CblasColMajor, mklSide(side), mklUplo(uplo), mklTrans(transa),
                       mklDiag(diag), *m, *n, *alpha, a, *lda, b, *ldb);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDtrmm>(zc, BLAS_ENTRY_DTRMM)(
          CBLAS_COL_MAJOR, cblasSide(side), cblasUplo(uplo), cblasTrans(transa), cblasDiag(diag),
          *m, *n, *alpha, a, *lda, b, *ldb);
      return;
    case BlasBackend::BuiltIn: break;
  }
  // A non-zero result is the argument position to report; B is left untouched in that case.
  if (int info = triangularMatrixCheck(side, uplo, transa, diag, *m, *n, *lda, *ldb)) {
    timing.cancel();
    blasBadParameter(zc, "dtrmm", info);
    return;
  }
  Mat B{b, *ldb};
  // Zeros are stored without reading A or the old B, so NaN in either does not survive. The kernel
  // below is thus entered only with a non-zero alpha.
  if (*alpha == 0.0) {
    for (int j = 0; j < *n; ++j) scaleColumn(B, j, 0, *m, 0.0);
    return;
  }
  // Selectors 2 and 3 both mean transpose here, as conjugation changes nothing for real data.
  builtinTrmm(side == 1, uplo == 1, transa != 1, diag == 2, *m, *n, *alpha, {a, *lda}, B);
}

void blasDtrsm(ZV_context *zc, BlasSelector side, BlasSelector uplo, BlasSelector transa,
               BlasSelector diag, const int *m, const int *n, const double *alpha,
               const double *a, const int *lda, double *b, const int *ldb) {
  if (*m == 0 || *n == 0) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DTRSM)) {
    case BlasBackend::Platform:
      mkl::cblas_dtrsm(mkl::CblasColMajor, mklSide(side), mklUplo(uplo), mklTrans(transa),
                       mklDiag(diag), *m, *n, *alpha, a, *lda, b, *ldb);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDtrsm>(zc, BLAS_ENTRY_DTRSM)(
          CBLAS_COL_MAJOR, cblasSide(side), cblasUplo(uplo), cblasTrans(transa), cblasDiag(diag),
          *m, *n, *alpha, a, *lda, b, *ldb);
      return;
    case BlasBackend::BuiltIn: break;
  }
  if (int info = triangularMatrixCheck(side, uplo, transa, diag, *m, *n, *lda, *ldb)) {
    timing.cancel();
    blasBadParameter(zc, "dtrsm", info);
    return;
  }
  Mat B{b, *ldb};
  // With alpha = 0 the solution is zero, so it is stored directly and A is not divided by.
  if (*alpha == 0.0) {
    for (int j = 0; j < *n; ++j) scaleColumn(B, j, 0, *m, 0.0);
    return;
  }
  builtinTrsm(side == 1, uplo == 1, transa != 1, diag == 2, *m, *n, *alpha, {a, *lda}, B);
}

void blasDsyrk(ZV_context *zc, BlasSelector uplo, BlasSelector trans, const int *n,
               const int *k, const double *alpha, const double *a, const int *lda,
               const double *beta, double *c, const int *ldc) {
  // k = 0 alone is not enough to return: with beta other than 1 the triangle of C must still be
  // scaled.
  if (*n == 0 || ((*alpha == 0.0 || *k == 0) && *beta == 1.0)) return;
  BlasTiming timing(zc);
  switch (blasBackend(zc, BLAS_ENTRY_DSYRK)) {
    case BlasBackend::Platform:
      mkl::cblas_dsyrk(mkl::CblasColMajor, mklUplo(uplo), mklTrans(trans), *n, *k, *alpha, a,
                       *lda, *beta, c, *ldc);
      return;
    case BlasBackend::Library:
      blasLibraryRoutine<ZvLibDsyrk>(zc, BLAS_ENTRY_DSYRK)(CBLAS_COL_MAJOR, cblasUplo(uplo),
                                                           cblasTrans(trans), *n, *k, *alpha, a,
                                                           *lda, *beta, c, *ldc);
      return;
    case BlasBackend::BuiltIn: break;
  }
  // A is n by k as stored when untransposed and k by n otherwise, so its leading dimension is
  // checked against n or k accordingly.
  const int nrowa = trans == 1 ? *n : *k;
  int info = 0;
  if (uplo != 1 && uplo != 2) info = 1;
  else if (trans < 1 || trans > 3) info = 2;
  else if (*n < 0) info = 3;
  else if (*k < 0) info = 4;
  else if (*lda < blasMax1(nrowa)) info = 7;
  else if (*ldc < blasMax1(*n)) info = 10;
  if (info != 0) {
    timing.cancel();
    blasBadParameter(zc, "dsyrk", info);
    return;
  }
  builtinSyrk(uplo == 1, trans != 1, *n, *k, *alpha, {a, *lda}, *beta, {c, *ldc});
}
