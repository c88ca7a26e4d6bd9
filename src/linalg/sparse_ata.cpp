/*
 * Computes the pattern size, pattern or values of A^T*A, or A^T*diag(d)*A, through MKL's sparse
 * triple product, which delivers the upper triangle. Both entry points first look for a plan that
 * matches the dimensions and pattern of A and answer from it without calling MKL. Otherwise they
 * wrap the caller's arrays in handles, multiply, export the product and copy what is needed before
 * releasing the handles. A successful full product also stores a plan for later calls, which the
 * counting call does not do.
 */
#include "linalg/sparse_ata.h"

#include <optional>

#include "linalg/ata_plan.h"
#include "linalg/timers.h"
#include "linalg/work_array.h"
#include "output/message.h"
#include "platform/mkl/mkl_spblas.h"

namespace {

int resultOf(mkl::sparse_status_t status) {
  // Separates running out of memory (1) from every other failure (-1).
  return status == mkl::SPARSE_STATUS_ALLOC_FAILED ? 1 : -1;
}

// The text ends the log line, so each string carries the newline, including the one for an
// unlisted status.
const char *statusName(mkl::sparse_status_t status) {
  switch (status) {
    case mkl::SPARSE_STATUS_NOT_INITIALIZED: return "not initialized\n";
    case mkl::SPARSE_STATUS_ALLOC_FAILED: return "alloc failed\n";
    case mkl::SPARSE_STATUS_INVALID_VALUE: return "invalid value\n";
    case mkl::SPARSE_STATUS_EXECUTION_FAILED: return "execution failed\n";
    case mkl::SPARSE_STATUS_INTERNAL_ERROR: return "internal error\n";
    case mkl::SPARSE_STATUS_NOT_SUPPORTED: return "not supported\n";
    default: return "\n";
  }
}

void debugLine(ZV_context *zc, const char *line) {
  if (zc->options.debug == 1) logMessage(zc, "%s", line);
}

// A handle over caller arrays, base 0; sets *result on failure.
mkl::sparse_matrix_t createHandle(ZV_context *zc, int64_t nrows, int64_t ncols,
                                  const int64_t *rowStart, const int64_t *cols,
                                  const double *values, const char *failureLine, int *result) {
  // The handle refers to the caller's arrays, so they must outlive it. Passing starts and starts +
  // 1 expresses ordinary compressed rows in MKL's form with separate row begins and ends. A null
  // return tells the caller to skip the product, with *result already set.
  mkl::sparse_matrix_t handle = nullptr;
  auto *starts = const_cast<int64_t *>(rowStart);
  const mkl::sparse_status_t st = mkl::mkl_sparse_d_create_csr(
      &handle, mkl::SPARSE_INDEX_BASE_ZERO, nrows, ncols, starts, starts + 1,
      const_cast<int64_t *>(cols), const_cast<double *>(values));
  if (st != mkl::SPARSE_STATUS_SUCCESS) {
    *result = resultOf(st);
    debugLine(zc, failureLine);
    return nullptr;
  }
  return handle;
}

// Releases a handle that was made; a failing release sets *result.
void releaseHandle(ZV_context *zc, mkl::sparse_matrix_t handle, const char *failureLine,
                   int *result) {
  // Accepting null lets the callers release all their handles on one common path, whichever step
  // failed.
  if (handle == nullptr) return;
  const mkl::sparse_status_t st = mkl::mkl_sparse_destroy(handle);
  if (st != mkl::SPARSE_STATUS_SUCCESS) {
    *result = resultOf(st);
    debugLine(zc, failureLine);
  }
}

struct ExportedCsr {
  mkl::sparse_index_base_t base;
  int64_t rows, cols;
  int64_t *start, *end, *colIndx;
  double *values;
};

// The arrays of a product; a failing export puts its status in *result.
bool exportCsr(mkl::sparse_matrix_t handle, ExportedCsr *out, int *result) {
  const mkl::sparse_status_t st =
      mkl::mkl_sparse_d_export_csr(handle, &out->base, &out->rows, &out->cols, &out->start,
                                   &out->end, &out->colIndx, &out->values);
  if (st != mkl::SPARSE_STATUS_SUCCESS) *result = st;
  return st == mkl::SPARSE_STATUS_SUCCESS;
}

// Describes the middle factor of the triple product. A unit diagonal acts as the identity, so the
// callers pass no matrix for it; otherwise the diagonal is read from the handle of diag(d).
mkl::matrix_descr diagonalDescr(bool unit) {
  return mkl::matrix_descr{mkl::SPARSE_MATRIX_TYPE_DIAGONAL, mkl::SPARSE_FILL_MODE_FULL,
                           unit ? mkl::SPARSE_DIAG_UNIT : mkl::SPARSE_DIAG_NON_UNIT};
}

}  // namespace

int sparseAtAPattern(ZV_context *zc, int32_t nrows, int32_t ncols, int64_t nnz,
                     const int64_t *rowStart, const int64_t *, const int64_t *cols, int64_t *nnzC) {
  // Empty input returns before the timing starts, so it does not count as a call.
  if (nrows == 0 || ncols == 0 || nnz == 0) {
    *nnzC = 0;
    return 0;
  }
  KernelTiming timing(zc, TIMER_SLOT_ATA_PATTERN, &zc->ataPatternCount);
  if (const AtaPlan *plan = findAtaPlan(zc, nrows, ncols, nnz, rowStart, cols)) {
    *nnzC = ataPlanEntries(plan);
    return 0;
  }
  int result = 0;
  mkl::sparse_matrix_t a = createHandle(zc, nrows, ncols, rowStart, cols, nullptr,
                                        " ERROR: mkl_sparse_d_create_csr A (nnz)\n", &result);
  mkl::sparse_matrix_t p = nullptr;
  if (a != nullptr) {
    // The counting stage determines the row pointers of the product without its columns and
    // values, which is enough for the size.
    const mkl::sparse_status_t st =
        mkl::mkl_sparse_sypr(mkl::SPARSE_OPERATION_TRANSPOSE, a, nullptr, diagonalDescr(true), &p,
                             mkl::SPARSE_STAGE_NNZ_COUNT);
    if (st != mkl::SPARSE_STATUS_SUCCESS) {
      result = resultOf(st);
      debugLine(zc, " ERROR: mkl_sparse_syrk\n");
    } else {
      ExportedCsr c;
      // The end of the last row minus the index base is the number of entries: ends 3 4 7 with
      // base 1 give 6. If any step fails, *nnzC keeps its old value, so callers must check the
      // result first.
      if (exportCsr(p, &c, &result)) *nnzC = c.rows > 0 ? c.end[c.rows - 1] - c.base : 0;
    }
  }
  releaseHandle(zc, a, " ERROR: mkl_sparse_destroy A\n", &result);
  releaseHandle(zc, p, " ERROR: mkl_sparse_destroy ATA\n", &result);
  return result;
}

int sparseAtA(ZV_context *zc, int32_t mode, int32_t nrows, int32_t ncols, int64_t nnz,
              const double *values, const int64_t *rowStart, const int64_t *, const int64_t *cols,
              const double *d, const void *, int32_t *outRows, int32_t *outCols, double *outVals) {
  if (nrows == 0 || ncols == 0 || nnz == 0) return 0;
  KernelTiming timing(zc, TIMER_SLOT_ATA_PRODUCT, &zc->ataProductCount);
  // A values call without a value array skips the lookup and goes on to MKL.
  AtaPlan *plan = mode == 1 && values == nullptr
                      ? nullptr
                      : findAtaPlan(zc, nrows, ncols, nnz, rowStart, cols);
  // Mode 0 writes only the indices and mode 1 only the values; another mode returns without
  // output.
  if (plan != nullptr) {
    if (mode == 0) ataPlanPattern(plan, outRows, outCols);
    if (mode == 1) ataPlanValues(plan, values, d, outVals);
    return 0;
  }
  // The diagonal matrix diag(d) in compressed-row form; it lives until its
  // handle is released.
  std::optional<WorkArray<int64_t>> diagStart, diagCols;
  if (d != nullptr) {
    diagStart.emplace(zc, int64_t{nrows} + 1);
    diagCols.emplace(zc, nrows);
    // One entry per row: for nrows = 3 the starts are 0 1 2 3 and the columns 0 1 2. The loop
    // never writes the first start and relies on WorkArray having set it to 0.
    for (int32_t i = 0; i < nrows; ++i) {
      (*diagStart)[i + 1] = i + 1;
      (*diagCols)[i] = i;
    }
  }

  int result = 0;
  mkl::sparse_matrix_t a = createHandle(zc, nrows, ncols, rowStart, cols, values,
                                        " ERROR: mkl_sparse_d_create_csr A (multiply)\n", &result);
  mkl::sparse_matrix_t b = nullptr;
  if (d != nullptr)
    b = createHandle(zc, nrows, nrows, diagStart->data(), diagCols->data(), d,
                     " ERROR: mkl_sparse_d_create_csr B (multiply)\n", &result);
  mkl::sparse_matrix_t p = nullptr;
  // With weights both handles are required. If one is missing, result already holds the failure
  // and only the releases remain.
  if (a != nullptr && (d == nullptr || b != nullptr)) {
    const mkl::sparse_status_t st =
        mkl::mkl_sparse_sypr(mkl::SPARSE_OPERATION_TRANSPOSE, a, b, diagonalDescr(d == nullptr), &p,
                             mkl::SPARSE_STAGE_FULL_MULT);
    if (st != mkl::SPARSE_STATUS_SUCCESS) {
      result = resultOf(st);
      if (zc->options.debug == 1)
        logMessage(zc, " ERROR: mkl_sparse_syrk (%d) %s", static_cast<int>(st), statusName(st));
    } else {
      ExportedCsr c;
      if (exportCsr(p, &c, &result)) {
        // Done in every mode, so a pattern call also prepares the plan that a later values call on
        // the same pattern can use. It has to happen before p is released, because the exported
        // arrays belong to that handle.
        if (c.rows == ncols)
          storeAtaPlan(zc, nrows, ncols, nnz, rowStart, cols, c.base, c.start, c.colIndx);
        int64_t k = 0;
        for (int32_t i = 0; i < ncols && i < c.rows; ++i) {
          // Subtracting the base turns MKL's row bounds into array offsets: start 4 and end 6 with
          // base 1 visit q = 3 and 4. k runs on across the rows, so the output is packed without
          // gaps.
          for (int64_t q = c.start[i] - c.base; q < c.end[i] - c.base; ++q, ++k) {
            if (mode == 0) {
              outRows[k] = i;
              outCols[k] = static_cast<int32_t>(c.colIndx[q] - c.base);
            } else if (mode == 1) {
              outVals[k] = c.values[q];
            }
          }
        }
      }
    }
  }
  // The exported arrays are no longer needed here, and diagStart and diagCols are still alive
  // while b is released.
  releaseHandle(zc, a, " ERROR: mkl_sparse_destroy A\n", &result);
  releaseHandle(zc, p, " ERROR: mkl_sparse_destroy ATA\n", &result);
  releaseHandle(zc, b, " ERROR: mkl_sparse_destroy B\n", &result);
  return result;
}
