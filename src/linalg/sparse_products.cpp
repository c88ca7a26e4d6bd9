/*
 * Multiplies compressed-row and coordinate matrices, general or symmetric with one stored
 * triangle, by a vector. The inner loops add into y, so the entry points clear it first, except
 * cooSymMatVecAdd, which keeps what y holds. The compressed-row products with 64-bit columns may
 * go to the platform library; when that fails, y is cleared again and the loops here take over.
 * Products that write one result per row are split into row chunks, those that scatter over y
 * collect partial results per piece, and the coordinate products run as plain serial loops.
 */
#include "linalg/sparse_products.h"

#include "context/alloc.h"
#include "linalg/sparse_row_chunks.h"
#include "linalg/threads.h"
#include "linalg/timers.h"
#include "linalg/vector_kernels.h"
#include "output/message.h"
#include "platform/mkl/mkl_spblas.h"

namespace {

// Fewest stored entries for which a symmetric product is handed to the library; smaller ones use
// the loops here.
constexpr int64_t kLibrarySymmetricMinEntries = 1000000;

// y = 0 through the vector kernels (counted as one of their calls).
void zero(ZV_context *zc, double *y, int32_t n) {
  vecDfill(zc, n, 0.0, y, 1);
}

// y[i] += sum over row i of values * x[col], two entries per step.
template <typename Col>
void plainRowProduct(int64_t base, int64_t nrows, const double *values, const int64_t *rowStart,
                     const Col *cols, const double *x, double *y) {
  for (int64_t i = 0; i < nrows; ++i) {
    // With base 1, row starts 1, 3 become positions 0 and 1, last being exclusive.
    int64_t p = rowStart[i] - base;
    const int64_t last = rowStart[i + 1] - base;
    double s0 = 0.0, s1 = 0.0;
    // Two separate sums: in a row of five entries, 0, 2 and 4 go to s0 and 1 and 3 to s1. The
    // grouping decides the rounding, so changing it changes the last digits of results.
    for (; p + 1 < last; p += 2) {
      s0 += values[p] * x[cols[p] - base];
      s1 += values[p + 1] * x[cols[p + 1] - base];
    }
    if (p < last) s0 += values[p] * x[cols[p] - base];
    y[i] += s0 + s1;
  }
}

// y[col] += values * x[i] over every row i, two entries per step.
template <typename Col>
void plainRowTransProduct(int64_t base, int64_t nrows, const double *values,
                          const int64_t *rowStart, const Col *cols, const double *x, double *y) {
  for (int64_t i = 0; i < nrows; ++i) {
    int64_t p = rowStart[i] - base;
    const int64_t last = rowStart[i + 1] - base;
    const double xi = x[i];
    for (; p + 1 < last; p += 2) {
      // The two updates stay separate statements, so a pair with the same column still adds both
      // parts.
      y[cols[p] - base] += values[p] * xi;
      y[cols[p + 1] - base] += values[p + 1] * xi;
    }
    if (p < last) y[cols[p] - base] += values[p] * xi;
  }
}

// Rows r0 .. r1-1 of a symmetric product over one stored triangle. Row i's
// own sum is kept in a register from y[i] on (the scatters of the row never
// reach y[i]), the same sums in the same order as adding into y[i].
template <typename Col>
void plainSymProduct(int64_t base, int64_t r0, int64_t r1, const double *values,
                     const int64_t *rowStart, const Col *cols, const double *x, double *y) {
  // Takes absolute row numbers, unlike the two loops above, because i is compared with column
  // indices and addresses both x and y.
  for (int64_t i = r0; i < r1; ++i) {
    const double xi = x[i];
    double yi = y[i];
    for (int64_t p = rowStart[i] - base; p < rowStart[i + 1] - base; ++p) {
      const int64_t j = cols[p] - base;
      const double v = values[p];
      // An off-diagonal entry serves both of its places, a diagonal one counts once. Rows {2, 1}
      // and {3} with x = (1, 1): row 0 gives y[0] = 3 and puts 1 into y[1], row 1 raises that to
      // 4.
      if (j != i) {
        yi += v * x[j];
        y[j] += v * xi;
      } else {
        yi += v * xi;
      }
    }
    y[i] = yi;
  }
}

// The row products on the threads: rows in chunks, each row summed as in
// the serial loop, so that the result does not depend on the threads.
template <typename Col>
void rowProduct(int64_t base, int64_t nrows, const double *values, const int64_t *rowStart,
                const Col *cols, const double *x, double *y) {
  // The difference of the row starts is the entry count for either index base.
  const int chunks = rowchunks::chunkCount(rowStart[nrows] - rowStart[0]);
  int64_t bounds[rowchunks::kMaxPieces + 1];
  rowchunks::splitRows(rowchunks::pieceCount(chunks), nrows, rowStart, bounds);
  rowchunks::rowsInChunks(chunks, bounds, [&](int64_t r0, int64_t r1) {
    // rowStart and y move to the chunk's first row, but values and cols do not, since row starts
    // hold positions in the whole arrays. x is indexed by column and stays whole as well.
    plainRowProduct(base, r1 - r0, values, rowStart + r0, cols, x, y + r0);
  });
}

// A scattering product (ny results) in row pieces fixed by the matrix, with
// per-piece partial results added in piece order; run(r0, r1, out) scatters
// rows r0 .. r1-1.
template <typename Rows>
void scatterProduct(ZV_context *zc, int64_t nrows, const int64_t *rowStart, int64_t ny,
                    double *y, Rows run) {
  // The piece count follows from the entry count and the result length, not from the number of
  // threads; the order of the additions, and with it the rounding, depends on the pieces.
  const int pieces = rowchunks::scatterPieceCount(rowStart[nrows] - rowStart[0], ny);
  // A false result is treated as failure to get the scratch memory. run must write through its out
  // argument and not into y directly, or the partial sums would mix.
  if (!rowchunks::scatterWithKeptScratch(pieces, nrows, rowStart, ny, y, run))
    reportOutOfMemory(zc);
}

// Here x is indexed by row and moves with the piece, while out is indexed by column and stays
// whole.
template <typename Col>
void rowTransProduct(ZV_context *zc, int64_t base, int64_t nrows, int64_t ncols,
                     const double *values, const int64_t *rowStart, const Col *cols,
                     const double *x, double *y) {
  scatterProduct(zc, nrows, rowStart, ncols, y, [&](int64_t r0, int64_t r1, double *out) {
    plainRowTransProduct(base, r1 - r0, values, rowStart + r0, cols, x + r0, out);
  });
}

// Passes unshifted pointers and absolute row bounds, as plainSymProduct needs them.
template <typename Col>
void symProduct(ZV_context *zc, int64_t base, int64_t n, const double *values,
                const int64_t *rowStart, const Col *cols, const double *x, double *y) {
  scatterProduct(zc, n, rowStart, n, y, [&](int64_t r0, int64_t r1, double *out) {
    plainSymProduct(base, r0, r1, values, rowStart, cols, x, out);
  });
}

const mkl::matrix_descr kGeneral{mkl::SPARSE_MATRIX_TYPE_GENERAL, mkl::SPARSE_FILL_MODE_FULL,
                                 mkl::SPARSE_DIAG_NON_UNIT};
// The library reads just the upper triangle under this description, so entries must have row <=
// column. The loops here would accept either triangle.
const mkl::matrix_descr kSymmetricUpper{mkl::SPARSE_MATRIX_TYPE_SYMMETRIC,
                                        mkl::SPARSE_FILL_MODE_UPPER, mkl::SPARSE_DIAG_NON_UNIT};

// One product through the platform library; false when any call failed.
// announce: hint a single product and let the library analyse the matrix.
bool libraryProduct(int32_t base, int32_t create, int64_t nrows, int64_t ncols, void **handleSlot,
                    mkl::sparse_operation_t op, const mkl::matrix_descr &descr, bool announce,
                    const double *values, const int64_t *rowStart, const int64_t *cols,
                    const double *x, double *y) {
  mkl::sparse_matrix_t handle = nullptr;
  // With create set, a handle is built over the caller's arrays and destroyed before returning.
  // Otherwise the handle kept in the slot is used, the array arguments are ignored, and the slot's
  // owner remains responsible for destroying it.
  if (create) {
    // The library's signature takes non-const pointers. It also wants separate arrays of row
    // starts and row ends; in packed storage the ends are the starts shifted by one.
    auto *starts = const_cast<int64_t *>(rowStart);
    if (mkl::mkl_sparse_d_create_csr(&handle, static_cast<mkl::sparse_index_base_t>(base), nrows,
                                     ncols, starts, starts + 1, const_cast<int64_t *>(cols),
                                     const_cast<double *>(values)) != mkl::SPARSE_STATUS_SUCCESS)
      return false;
    if (announce &&
        (mkl::mkl_sparse_set_mv_hint(handle, op, descr, 1) != mkl::SPARSE_STATUS_SUCCESS ||
         mkl::mkl_sparse_optimize(handle) != mkl::SPARSE_STATUS_SUCCESS)) {
      // The handle exists by now, so this early exit has to release it.
      mkl::mkl_sparse_destroy(handle);
      return false;
    }
  } else if (handleSlot != nullptr) {
    // With neither create nor a slot the handle stays null; the library answers that with an error
    // status, and the caller falls back to its own loops.
    handle = static_cast<mkl::sparse_matrix_t>(*handleSlot);
  }
  // Factors 1.0 and 0.0 make this y = op(A) x, with the former contents of y ignored.
  bool ok = mkl::mkl_sparse_d_mv(op, 1.0, handle, descr, x, 0.0, y) == mkl::SPARSE_STATUS_SUCCESS;
  // A failed release also counts as failure, even if the product itself succeeded; the caller then
  // recomputes y.
  if (create && mkl::mkl_sparse_destroy(handle) != mkl::SPARSE_STATUS_SUCCESS) ok = false;
  return ok;
}

void reportLibraryFailure(ZV_context *zc, const char *line, double *y, int32_t ny) {
  if (zc->options.debug == 1) logMessage(zc, "%s", line);
  // A failed call may have left partial results, and the fallback loops add into y, so it must be
  // zero again.
  zero(zc, y, ny);
}

void generalCsrProduct(ZV_context *zc, bool transposed, int32_t base, int32_t create, int32_t ncols,
                       int32_t nrows, int64_t nnz, void **handleSlot, const double *values,
                       const int64_t *rowStart, const int64_t *cols, const double *x, double *y) {
  // The transposed product has one result per column, the plain one per row.
  const int32_t ny = transposed ? ncols : nrows;
  zero(zc, y, ny);
  // An empty matrix has the zero vector as its product, which y already holds; the library is not
  // called for it.
  if (ncols == 0 || nrows == 0 || nnz == 0) return;
  if (zc->blasSelection == 1) {
    const mkl::sparse_operation_t op =
        transposed ? mkl::SPARSE_OPERATION_TRANSPOSE : mkl::SPARSE_OPERATION_NON_TRANSPOSE;
    if (libraryProduct(base, create, nrows, ncols, handleSlot, op, kGeneral, true, values, rowStart,
                       cols, x, y))
      return;
    reportLibraryFailure(
        zc, transposed ? " ERROR: mkl_sparse_d_mv (ATv)\n" : " ERROR: mkl_sparse_d_mv (Av)\n", y,
        ny);
  }
  // Reached when the library is not selected or has failed; y is zero on both paths.
  if (transposed) {
    rowTransProduct(zc, base, nrows, ncols, values, rowStart, cols, x, y);
  } else {
    rowProduct(base, nrows, values, rowStart, cols, x, y);
  }
}

// Entries whose row falls outside [0, nrows) after removing the base are skipped in both
// directions: with base 1, a row index of 0 becomes -1 and drops out. Columns are not tested, so
// they must be valid.
template <typename Index>
void cooProduct(bool transposed, int32_t base, int32_t nrows, int64_t nnz, const double *values,
                const Index *rows, const Index *cols, const double *x, double *y) {
  for (int64_t e = 0; e < nnz; ++e) {
    const int64_t r = rows[e] - base;
    const int64_t c = cols[e] - base;
    if (r < 0 || r >= nrows) continue;
    if (transposed) {
      y[c] += values[e] * x[r];
    } else {
      y[r] += values[e] * x[c];
    }
  }
}

// Common body of the 32-bit and 64-bit transposed products, so both are timed, counted and
// filtered alike.
template <typename Index>
void cooTransProduct(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows, int64_t nnz,
                     const double *values, const Index *rows, const Index *cols, const double *x,
                     double *y) {
  KernelTiming timing(zc, TIMER_SLOT_ATV_PRODUCT, &zc->atvProductCount);
  zero(zc, y, ncols);
  cooProduct(true, base, nrows, nnz, values, rows, cols, x, y);
}

// No index is tested here, so rows and columns must both lie in range. Entries may come in any
// order, and repeated ones add up.
void cooSymProduct(int32_t base, int64_t nnz, const double *values, const int32_t *rows,
                   const int32_t *cols, const double *x, double *y) {
  for (int64_t e = 0; e < nnz; ++e) {
    const int64_t r = rows[e] - base;
    const int64_t c = cols[e] - base;
    y[r] += values[e] * x[c];
    if (r != c) y[c] += values[e] * x[r];
  }
}

}  // namespace

// nnz matters here just for the test for an empty matrix; the loops take their extent from
// rowStart. handleSlot is read when create is 0 and may be null otherwise.
void csrMatVec(ZV_context *zc, int32_t base, int32_t create, int32_t ncols, int32_t nrows,
               int64_t nnz, void **handleSlot, const double *values, const int64_t *rowStart,
               const int64_t *cols, const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_AV_PRODUCT, &zc->avProductCount);
  generalCsrProduct(zc, false, base, create, ncols, nrows, nnz, handleSlot, values, rowStart, cols,
                    x, y);
}

void csrMatTransVec(ZV_context *zc, int32_t base, int32_t create, int32_t ncols, int32_t nrows,
                    int64_t nnz, void **handleSlot, const double *values, const int64_t *rowStart,
                    const int64_t *cols, const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_ATV_PRODUCT, &zc->atvProductCount);
  generalCsrProduct(zc, true, base, create, ncols, nrows, nnz, handleSlot, values, rowStart, cols,
                    x, y);
}

void csrSymMatVec(ZV_context *zc, int32_t base, int32_t n, const double *values,
                  const int64_t *rowStart, const int32_t *cols, const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_HV_PRODUCT, &zc->hvProductCount);
  zero(zc, y, n);
  // Shortcut for an empty matrix with base 0. With base 1 the last row start is 1 and the loops
  // simply find no entries.
  if (rowStart[n] == 0) return;
  symProduct(zc, base, n, values, rowStart, cols, x, y);
}

void csrSymMatVec_64(ZV_context *zc, int32_t base, int32_t create, int32_t n, void **handleSlot,
                     const double *values, const int64_t *rowStart, const int64_t *cols,
                     const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_HV_PRODUCT, &zc->hvProductCount);
  zero(zc, y, n);
  if (rowStart[n] == 0) return;
  // The library is used when it is selected, the matrix is large and more than one thread is
  // available; otherwise the piecewise product below does the work.
  if (zc->blasSelection == 1 && rowStart[n] >= kLibrarySymmetricMinEntries &&
      countOmpThreads() > 1) {
    // No hint or analysis is requested for symmetric products, unlike the general ones.
    if (libraryProduct(base, create, n, n, handleSlot, mkl::SPARSE_OPERATION_NON_TRANSPOSE,
                       kSymmetricUpper, false, values, rowStart, cols, x, y))
      return;
    reportLibraryFailure(zc, " ERROR: mkl_sparse_d_mv (Hv)\n", y, n);
  }
  symProduct(zc, base, n, values, rowStart, cols, x, y);
}

// Stays with the loops here whatever blasSelection says, because the library path takes 64-bit
// columns.
void csrMatVec_32(ZV_context *zc, int32_t base, int32_t, int32_t nrows, int64_t,
                  const double *values, const int64_t *rowStart, const int32_t *cols,
                  const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_AV_PRODUCT, &zc->avProductCount);
  zero(zc, y, nrows);
  rowProduct(base, nrows, values, rowStart, cols, x, y);
}

void csrMatTransVec_32(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows, int64_t,
                       const double *values, const int64_t *rowStart, const int32_t *cols,
                       const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_ATV_PRODUCT, &zc->atvProductCount);
  zero(zc, y, ncols);
  // Scatters over y, so it goes through partial results per piece, unlike csrMatVec_32, whose
  // chunks write separate parts of y directly.
  rowTransProduct(zc, base, nrows, ncols, values, rowStart, cols, x, y);
}

void cooMatVec(ZV_context *zc, int32_t base, int32_t, int32_t nrows, int64_t nnz,
               const double *values, const int32_t *rows, const int32_t *cols, const double *x,
               double *y) {
  KernelTiming timing(zc, TIMER_SLOT_AV_PRODUCT, &zc->avProductCount);
  zero(zc, y, nrows);
  cooProduct(false, base, nrows, nnz, values, rows, cols, x, y);
}

void cooMatTransVec(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows, int64_t nnz,
                    const double *values, const int32_t *rows, const int32_t *cols, const double *x,
                    double *y) {
  cooTransProduct(zc, base, ncols, nrows, nnz, values, rows, cols, x, y);
}

void cooMatTransVec_64(ZV_context *zc, int32_t base, int32_t ncols, int32_t nrows, int64_t nnz,
                       const double *values, const int64_t *rows, const int64_t *cols,
                       const double *x, double *y) {
  cooTransProduct(zc, base, ncols, nrows, nnz, values, rows, cols, x, y);
}

void cooSymMatVec(ZV_context *zc, int32_t base, int32_t n, int64_t nnz, const double *values,
                  const int32_t *rows, const int32_t *cols, const double *x, double *y) {
  // Cleared before the timing object exists, so the recorded time covers the product alone.
  zero(zc, y, n);
  KernelTiming timing(zc, TIMER_SLOT_HV_PRODUCT, &zc->hvProductCount);
  cooSymProduct(base, nnz, values, rows, cols, x, y);
}

// Adds H x to y, so y must hold meaningful values on entry. The call is timed and counted like the
// other Hessian products.
void cooSymMatVecAdd(ZV_context *zc, int32_t base, int32_t, int64_t nnz, const double *values,
                     const int32_t *rows, const int32_t *cols, const double *x, double *y) {
  KernelTiming timing(zc, TIMER_SLOT_HV_PRODUCT, &zc->hvProductCount);
  cooSymProduct(base, nnz, values, rows, cols, x, y);
}
