/*
 * Multiplies compressed-row matrices with vectors and forms the upper triangle of M^T diag(d) M,
 * all behind opaque handles. The routines read a handle through a CsrView that takes the index
 * base off, so the loops work with 0-based positions. A product runs from mkl_sparse_sypr through
 * the structure check, a transpose if the operation needs one and the diagonal of B to gramTriple,
 * which counts the entries of each result row before it fills them. The new handle owns its
 * arrays, whereas one from mkl_sparse_d_create_csr borrows the caller's, and mkl_sparse_destroy
 * serves both kinds.
 */
#include "platform/mkl/mkl_spblas.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "linalg/sparse_row_chunks.h"
#include "testing/alloc_failure.h"

namespace mkl {

struct sparse_matrix {
  int64_t rows;
  int64_t cols;
  int64_t base;
  // Row starts and ends may be separate arrays or one array seen twice, with rowsEnd = rowsStart +
  // 1 as in a product result.
  int64_t *rowsStart;
  int64_t *rowsEnd;
  int64_t *colIndx;
  double *values;
  // Arrays owned by a product result (null for a handle over caller arrays).
  int64_t *ownedPointers;
  int64_t *ownedCols;
  double *ownedValues;
  sparse_operation_t hintOperation;
  int64_t hintCalls;
};

namespace {

// Every allocation of this library goes through here, so that the forced
// allocation failure of the tests reaches it as well.
template <typename T>
T *allocArray(int64_t n) {
  if (allocationShouldFail()) return nullptr;
  // At least one element is requested, since calloc may return null for a size of 0 and null has
  // to mean failure here.
  const size_t count = n > 0 ? static_cast<size_t>(n) : 1;
  // The zero fill is relied on: transpose counts up from it, gramTriple reads marker 0 as not
  // seen, and a new handle starts with null owned arrays.
  return static_cast<T *>(std::calloc(count, sizeof(T)));
}

bool isTransposed(sparse_operation_t op) {
  return op == SPARSE_OPERATION_TRANSPOSE || op == SPARSE_OPERATION_CONJUGATE_TRANSPOSE;
}

bool isOperation(sparse_operation_t op) {
  return op == SPARSE_OPERATION_NON_TRANSPOSE || isTransposed(op);
}

// A 0-based read-only view of a compressed-row matrix.
struct CsrView {
  int64_t rows = 0;
  int64_t cols = 0;
  const int64_t *start = nullptr;
  const int64_t *end = nullptr;
  const int64_t *colIndx = nullptr;
  const double *values = nullptr;
  int64_t base = 0;

  // With base 1, start[i] = 1 and end[i] = 4 give first 0 and last 3, so the row holds positions 0
  // to 2.
  int64_t first(int64_t i) const { return start[i] - base; }
  int64_t last(int64_t i) const { return end[i] - base; }
  int64_t col(int64_t p) const { return colIndx[p] - base; }
};

CsrView viewOf(const sparse_matrix *m) {
  CsrView v;
  v.rows = m->rows;
  v.cols = m->cols;
  v.start = m->rowsStart;
  v.end = m->rowsEnd;
  v.colIndx = m->colIndx;
  v.values = m->values;
  v.base = m->base;
  return v;
}

void setArrays(sparse_matrix *h, int64_t rows, int64_t cols, int64_t base, int64_t *rowsStart,
               int64_t *rowsEnd, int64_t *colIndx, double *values) {
  h->rows = rows;
  h->cols = cols;
  h->base = base;
  h->rowsStart = rowsStart;
  h->rowsEnd = rowsEnd;
  h->colIndx = colIndx;
  h->values = values;
}

// Row pointers ordered and column indices inside [0, cols).
bool structureIsValid(const CsrView &m) {
  if (m.rows > 0 && (m.start == nullptr || m.end == nullptr)) return false;
  for (int64_t i = 0; i < m.rows; ++i) {
    const int64_t first = m.first(i);
    const int64_t last = m.last(i);
    if (first < 0 || last < first) return false;
    // A null column array passes as long as no row holds an entry.
    if (last > first && m.colIndx == nullptr) return false;
    for (int64_t p = first; p < last; ++p) {
      const int64_t c = m.col(p);
      if (c < 0 || c >= m.cols) return false;
    }
  }
  return true;
}

// This is the end of the last row, not the sum of the row lengths, so gaps between rows are
// counted too: rows at positions 0 to 1 and 5 to 6 give 7, not 4.
int64_t entryCount(const CsrView &m) {
  return m.rows > 0 ? m.last(m.rows - 1) : 0;
}

// Column indices and values exist for every entry.
bool hasEntries(const CsrView &m) {
  return entryCount(m) <= 0 || (m.colIndx != nullptr && m.values != nullptr);
}

// The transpose of a 0-based view: for every column j of m the rows holding
// an entry in it, ascending, with the position of that entry in m; values
// are gathered only for a transposed copy.
struct Transposed {
  int64_t *pointers = nullptr;
  int64_t *rows = nullptr;
  int64_t *positions = nullptr;
  double *values = nullptr;
  // Frees whatever transpose managed to allocate, so callers can return at any point. A copied
  // instance would free the same arrays twice, hence it is passed by reference.
  ~Transposed() {
    std::free(pointers);
    std::free(rows);
    std::free(positions);
    std::free(values);
  }
  int64_t first(int64_t j) const { return pointers[j]; }
  int64_t last(int64_t j) const { return pointers[j + 1]; }
};

sparse_status_t transpose(const CsrView &m, bool withValues, Transposed &out) {
  const int64_t nnz = entryCount(m);
  out.pointers = allocArray<int64_t>(m.cols + 1);
  out.rows = allocArray<int64_t>(nnz);
  out.positions = allocArray<int64_t>(nnz);
  if (withValues) out.values = allocArray<double>(nnz);
  if (out.pointers == nullptr || out.rows == nullptr || out.positions == nullptr ||
      (withValues && out.values == nullptr))
    return SPARSE_STATUS_ALLOC_FAILED;
  // A counting sort by column. Rows {0, 2} and {2} of a matrix with three columns give the counts
  // 0 1 0 2, and the running sum turns them into the starts 0 1 1 3.
  for (int64_t i = 0; i < m.rows; ++i)
    for (int64_t p = m.first(i); p < m.last(i); ++p) ++out.pointers[m.col(p) + 1];
  for (int64_t j = 0; j < m.cols; ++j) out.pointers[j + 1] += out.pointers[j];
  // Scatter with a running cursor per row of the transpose (the start of the next row).
  for (int64_t i = 0; i < m.rows; ++i) {
    for (int64_t p = m.first(i); p < m.last(i); ++p) {
      // Rows are visited in ascending order, so the row indices within each column come out
      // ascending without a sort.
      const int64_t q = out.pointers[m.col(p)]++;
      out.rows[q] = i;
      out.positions[q] = p;
      if (withValues) out.values[q] = m.values[p];
    }
  }
  // Each cursor now stands at the start of the next row (1 1 3 3 in the example), and moving all
  // of them up one place restores 0 1 1 3. The loop runs downwards so that no value is overwritten
  // before it is copied.
  for (int64_t j = m.cols; j > 0; --j) out.pointers[j] = out.pointers[j - 1];
  out.pointers[0] = 0;
  return SPARSE_STATUS_SUCCESS;
}

// The transposed copy as a matrix of its own.
CsrView viewOf(const Transposed &t, const CsrView &m) {
  // The view points into t and is valid only while t lives. Its base stays 0 whatever the base of
  // m, and its values are null when transpose gathered none.
  CsrView v;
  v.rows = m.cols;
  v.cols = m.rows;
  v.start = t.pointers;
  v.end = t.pointers + 1;
  v.colIndx = t.rows;
  v.values = t.values;
  return v;
}

// Equal neighbours count as ascending, so rows with duplicate columns pass; rowFrom in gramTriple
// deals with them.
bool rowsAscending(const CsrView &m) {
  for (int64_t i = 0; i < m.rows; ++i)
    for (int64_t p = m.first(i) + 1; p < m.last(i); ++p)
      if (m.col(p) < m.col(p - 1)) return false;
  return true;
}

// Work arrays of one thread of the triple product.
struct ThreadWork {
  // For each column, the last result row that met it, plus 1; 0 means no row yet.
  int64_t *marker;
  // Sums of the current result row by column, all zero between rows; null when only entries are
  // counted.
  double *accumulator;
};

int productThreads(int64_t n, int64_t nnz) {
  if (nnz < 50000) return 1;
  // Keep the per-thread dense work arrays below about 256 MB in all.
  const int64_t byMemory = std::max<int64_t>(1, (int64_t{1} << 28) / (16 * (n + 1)));
  // A thread needs 16 bytes per column, 8 for the marker and 8 for the accumulator. With n =
  // 1000000 the limit is 2^28 / 16000016, so at most 16 threads run.
  return static_cast<int>(std::min<int64_t>(omp_get_max_threads(), byMemory));
}

// Upper triangle of M^T diag(d) M for a 0-based compressed-row M (d null: the
// identity). Result rows follow the columns of M, columns ascending.
sparse_status_t gramTriple(const CsrView &m, const double *d, bool withValues, int64_t base,
                           sparse_matrix *result) {
  // Entry (j, k) is the sum of d[i] M(i,j) M(i,k) over the rows i that hold column j, and the
  // transpose lists exactly those rows. For M with rows (1 2) and (0 3) and no d, row 0 collects 1
  // and 2, and row 1 collects 2*2 + 3*3 = 13.
  const int64_t n = m.cols;
  Transposed t;
  // Values are not gathered, because the numeric stage reaches them in m through the stored
  // positions.
  sparse_status_t st = transpose(m, false, t);
  if (st != SPARSE_STATUS_SUCCESS) return st;
  // Row i contributes to row j of the result with its entries from column j
  // on: with ascending rows that is from the first entry of column j.
  const bool ascending = rowsAscending(m);
  auto rowFrom = [&](int64_t p, int64_t j) {
    const int64_t i = t.rows[p];
    // Unsorted rows are scanned from their start, and the tests of k against j in both stages drop
    // the columns left of the diagonal.
    if (!ascending) return m.first(i);
    // Steps back to the first duplicate of column j. If a row holds a and b both in column j, each
    // must meet both to give (a + b)^2; starting at b itself would lose the product b*a.
    int64_t q = t.positions[p];
    while (q > m.first(i) && m.col(q - 1) == j) --q;
    return q;
  };

  const int nthreads = productThreads(n, entryCount(m));
  ThreadWork *work = allocArray<ThreadWork>(nthreads);
  int64_t *pointers = allocArray<int64_t>(n + 1);
  bool ok = work != nullptr && pointers != nullptr;
  for (int t0 = 0; ok && t0 < nthreads; ++t0) {
    work[t0].marker = allocArray<int64_t>(n);
    work[t0].accumulator = withValues ? allocArray<double>(n) : nullptr;
    ok = work[t0].marker != nullptr && (!withValues || work[t0].accumulator != nullptr);
  }
  // Also works after a partial failure: the work array came zeroed, so threads that were never
  // reached hold null pointers, which free accepts.
  auto release = [&]() {
    for (int t0 = 0; work != nullptr && t0 < nthreads; ++t0) {
      std::free(work[t0].marker);
      std::free(work[t0].accumulator);
    }
    std::free(work);
  };
  if (!ok) {
    release();
    std::free(pointers);
    return SPARSE_STATUS_ALLOC_FAILED;
  }

  // Symbolic stage: the number of entries of every row of the result.
#pragma omp parallel for schedule(dynamic, 64) num_threads(nthreads)
  for (int64_t j = 0; j < n; ++j) {
    int64_t *marker = work[omp_get_thread_num()].marker;
    int64_t count = 0;
    for (int64_t p = t.first(j); p < t.last(j); ++p) {
      const int64_t i = t.rows[p];
      for (int64_t q = rowFrom(p, j); q < m.last(i); ++q) {
        const int64_t k = m.col(q);
        // Marking with j + 1 keeps row 0 apart from the initial 0, and spares clearing the marker
        // between rows because every row has its own mark.
        if (k >= j && marker[k] != j + 1) {
          marker[k] = j + 1;
          ++count;
        }
      }
    }
    // Each row writes only its own slot, so the threads need no lock. The running sum has to wait
    // until all counts are in.
    pointers[j + 1] = count;
  }
  for (int64_t j = 0; j < n; ++j) pointers[j + 1] += pointers[j];
  const int64_t nnzC = pointers[n];

  int64_t *cols = nullptr;
  double *values = nullptr;
  if (withValues) {
    cols = allocArray<int64_t>(nnzC);
    values = allocArray<double>(nnzC);
    if (cols == nullptr || values == nullptr) {
      release();
      std::free(pointers);
      std::free(cols);
      std::free(values);
      return SPARSE_STATUS_ALLOC_FAILED;
    }
    // The numeric stage uses the same marks j + 1. A mark left from counting would make a column
    // look already collected, and it would never be entered in cols.
    for (int t0 = 0; t0 < nthreads; ++t0) std::memset(work[t0].marker, 0, sizeof(int64_t) * n);

      // Numeric stage: each row collects its columns, sorts them and gathers.
#pragma omp parallel for schedule(dynamic, 64) num_threads(nthreads)
    for (int64_t j = 0; j < n; ++j) {
      ThreadWork &w = work[omp_get_thread_num()];
      // Each row fills only its own range of cols and values. It fits exactly because both stages
      // visit the same entries with the same tests.
      int64_t next = pointers[j];
      for (int64_t p = t.first(j); p < t.last(j); ++p) {
        const int64_t i = t.rows[p];
        const double aij = (d != nullptr ? d[i] : 1.0) * m.values[t.positions[p]];
        for (int64_t q = rowFrom(p, j); q < m.last(i); ++q) {
          const int64_t k = m.col(q);
          if (k < j) continue;
          if (w.marker[k] != j + 1) {
            w.marker[k] = j + 1;
            cols[next++] = k;
          }
          w.accumulator[k] += aij * m.values[q];
        }
      }
      // Columns were entered in the order they were met. Only the indices need sorting, since the
      // values are still in the accumulator, addressed by column.
      std::sort(cols + pointers[j], cols + pointers[j + 1]);
      for (int64_t p = pointers[j]; p < pointers[j + 1]; ++p) {
        values[p] = w.accumulator[cols[p]];
        // Clearing just the columns used leaves the accumulator zero for this thread's next row,
        // at the cost of the row length instead of n. The base is added last because cols[p] is
        // the index into the accumulator until then.
        w.accumulator[cols[p]] = 0.0;
        cols[p] += base;
      }
    }
  }
  release();
  // Both stages use the pointers as 0-based positions, so the shift to the index base of the
  // result comes after them.
  if (base != 0)
    for (int64_t j = 0; j <= n; ++j) pointers[j] += base;

  setArrays(result, n, n, base, pointers, pointers + 1, cols, values);
  // Ownership passes to the handle only here, on success; on the failure paths above the handle is
  // left without arrays.
  result->ownedPointers = pointers;
  result->ownedCols = cols;
  result->ownedValues = values;
  return SPARSE_STATUS_SUCCESS;
}

// The diagonal of B, of order n (duplicates summed, missing entries 0).
sparse_status_t diagonalOf(const sparse_matrix *b, int64_t n, double *d) {
  const CsrView v = viewOf(b);
  if (v.rows != n || v.cols != n || !hasEntries(v) || !structureIsValid(v))
    return SPARSE_STATUS_INVALID_VALUE;
  // Adds into d, which must arrive zeroed; that is what sums duplicates and leaves missing entries
  // at 0.
  for (int64_t i = 0; i < n; ++i)
    for (int64_t p = v.first(i); p < v.last(i); ++p)
      if (v.col(p) == i) d[i] += v.values[p];
  return SPARSE_STATUS_SUCCESS;
}

// A scattering product of m in row pieces (see linalg/sparse_row_chunks.h);
// run(r0, r1, out) scatters rows r0 .. r1-1 into out. One piece when the row
// pointers are not one array or the partial results cannot be allocated.
template <typename Rows>
void scatterRows(const CsrView &m, int64_t ny, double *y, Rows run) {
  const bool oneArray = m.rows > 0 && m.end == m.start + 1;
  const int pieces = oneArray ? rowchunks::scatterPieceCount(entryCount(m), ny) : 1;
  // The fallback adds all rows straight into y, which is right only if a refused attempt has left
  // y as it was.
  if (!rowchunks::scatterWithKeptScratch(pieces, m.rows, m.start, ny, y, run)) run(0, m.rows, y);
}

sparse_matrix *newHandle() {
  sparse_matrix *h = allocArray<sparse_matrix>(1);
  if (h != nullptr) {
    // The zero left by allocArray is not a value of this enum, so the default is set explicitly.
    h->hintOperation = SPARSE_OPERATION_NON_TRANSPOSE;
  }
  return h;
}

}  // namespace

sparse_status_t mkl_sparse_d_create_csr(sparse_matrix_t *A, sparse_index_base_t indexing,
                                        int64_t rows, int64_t cols, int64_t *rows_start,
                                        int64_t *rows_end, int64_t *col_indx, double *values) {
  if (A == nullptr) return SPARSE_STATUS_INVALID_VALUE;
  *A = nullptr;
  if ((indexing != SPARSE_INDEX_BASE_ZERO && indexing != SPARSE_INDEX_BASE_ONE) || rows < 0 ||
      cols < 0)
    return SPARSE_STATUS_INVALID_VALUE;
  if (rows > 0 && (rows_start == nullptr || rows_end == nullptr))
    return SPARSE_STATUS_INVALID_VALUE;
  // With base 1 a last end of 1 means an empty matrix, and anything above it means entries that
  // need columns. Null values are accepted here; the calls that need them refuse the handle
  // through hasEntries.
  if (rows > 0 && rows_end[rows - 1] > indexing && col_indx == nullptr)
    return SPARSE_STATUS_INVALID_VALUE;
  sparse_matrix *h = newHandle();
  if (h == nullptr) return SPARSE_STATUS_ALLOC_FAILED;
  setArrays(h, rows, cols, indexing, rows_start, rows_end, col_indx, values);
  *A = h;
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_d_export_csr(const sparse_matrix_t source, sparse_index_base_t *indexing,
                                        int64_t *rows, int64_t *cols, int64_t **rows_start,
                                        int64_t **rows_end, int64_t **col_indx, double **values) {
  if (source == nullptr) return SPARSE_STATUS_NOT_INITIALIZED;
  // All outputs are checked before any is written. The pointers handed out for a product result
  // become invalid once its handle is destroyed.
  if (indexing == nullptr || rows == nullptr || cols == nullptr || rows_start == nullptr ||
      rows_end == nullptr || col_indx == nullptr || values == nullptr)
    return SPARSE_STATUS_INVALID_VALUE;
  *indexing = static_cast<sparse_index_base_t>(source->base);
  *rows = source->rows;
  *cols = source->cols;
  *rows_start = source->rowsStart;
  *rows_end = source->rowsEnd;
  *col_indx = source->colIndx;
  *values = source->values;
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_destroy(sparse_matrix_t A) {
  if (A == nullptr) return SPARSE_STATUS_NOT_INITIALIZED;
  // For a handle over caller arrays these three are null and free does nothing, so the arrays stay
  // with the caller.
  std::free(A->ownedPointers);
  std::free(A->ownedCols);
  std::free(A->ownedValues);
  std::free(A);
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_set_mv_hint(const sparse_matrix_t A, sparse_operation_t operation,
                                       matrix_descr /*descr*/, int64_t expected_calls) {
  if (A == nullptr) return SPARSE_STATUS_NOT_INITIALIZED;
  if (!isOperation(operation) || expected_calls < 0) return SPARSE_STATUS_INVALID_VALUE;
  A->hintOperation = operation;
  A->hintCalls = expected_calls;
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_optimize(sparse_matrix_t A) {
  if (A == nullptr) return SPARSE_STATUS_NOT_INITIALIZED;
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_d_mv(sparse_operation_t operation, double alpha, const sparse_matrix_t A,
                                matrix_descr descr, const double *x, double beta, double *y) {
  if (A == nullptr) return SPARSE_STATUS_NOT_INITIALIZED;
  if (!isOperation(operation) || !hasEntries(viewOf(A))) return SPARSE_STATUS_INVALID_VALUE;
  const bool symmetric = descr.type == SPARSE_MATRIX_TYPE_SYMMETRIC;
  if (!symmetric && descr.type != SPARSE_MATRIX_TYPE_GENERAL) return SPARSE_STATUS_NOT_SUPPORTED;
  if (symmetric && (A->rows != A->cols ||
                    (descr.mode != SPARSE_FILL_MODE_UPPER && descr.mode != SPARSE_FILL_MODE_LOWER)))
    return SPARSE_STATUS_INVALID_VALUE;
  const CsrView m = viewOf(A);
  // A symmetric matrix equals its transpose, so the operation changes the length of y only in the
  // general case.
  const int64_t ny = isTransposed(operation) && !symmetric ? m.cols : m.rows;
  if ((x == nullptr || y == nullptr) && (m.rows > 0 || ny > 0)) return SPARSE_STATUS_INVALID_VALUE;

  // Scaling comes first so that each branch below only adds. For beta 0 the entry is set rather
  // than multiplied, since 0 times a NaN or infinity in y would be NaN.
  for (int64_t i = 0; i < ny; ++i) y[i] = beta == 0.0 ? 0.0 : beta * y[i];

  if (symmetric) {
    const bool upper = descr.mode == SPARSE_FILL_MODE_UPPER;
    const bool unit = descr.diag == SPARSE_DIAG_UNIT;
    scatterRows(m, ny, y, [&](int64_t r0, int64_t r1, double *out) {
      // Row i's own sum stays in a register (its scatters never reach it).
      for (int64_t i = r0; i < r1; ++i) {
        double yi = out[i];
        // With a unit diagonal the 1 is supplied here, and stored diagonal entries are skipped
        // below.
        if (unit) yi += alpha * x[i];
        for (int64_t p = m.first(i); p < m.last(i); ++p) {
          const int64_t j = m.col(p);
          if (j == i) {
            if (!unit) yi += alpha * m.values[p] * x[i];
          } else if ((j > i) == upper) {
            // One stored entry acts as both (i, j) and (j, i), and entries of the other triangle
            // are ignored. For the upper triangle 2 1 / 3 with x = (1, 2) and alpha 1, row 0 gives
            // y0 = 2 + 2 = 4 and adds 1 to y1, and row 1 adds 6 for y1 = 7.
            yi += alpha * m.values[p] * x[j];
            out[j] += alpha * m.values[p] * x[i];
          }
        }
        out[i] = yi;
      }
    });
  } else if (isTransposed(operation)) {
    // Different rows may add to the same element of y, so the work is split by scatterRows and not
    // by a plain parallel loop.
    scatterRows(m, ny, y, [&](int64_t r0, int64_t r1, double *out) {
      for (int64_t i = r0; i < r1; ++i) {
        const double xi = alpha * x[i];
        for (int64_t p = m.first(i); p < m.last(i); ++p) out[m.col(p)] += m.values[p] * xi;
      }
    });
  } else {
#pragma omp parallel for schedule(static) if (m.rows > 20000)
    for (int64_t i = 0; i < m.rows; ++i) {
      double sum = 0.0;
      for (int64_t p = m.first(i); p < m.last(i); ++p) sum += m.values[p] * x[m.col(p)];
      // Each row writes only its own y[i], so the threads need no partial results.
      y[i] += alpha * sum;
    }
  }
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_sypr(sparse_operation_t operation, const sparse_matrix_t A,
                                const sparse_matrix_t B, matrix_descr descrB, sparse_matrix_t *C,
                                sparse_request_t request) {
  if (C == nullptr) return SPARSE_STATUS_INVALID_VALUE;
  *C = nullptr;
  if (A == nullptr) return SPARSE_STATUS_NOT_INITIALIZED;
  if (!isOperation(operation)) return SPARSE_STATUS_INVALID_VALUE;
  if (descrB.type != SPARSE_MATRIX_TYPE_DIAGONAL ||
      (request != SPARSE_STAGE_FULL_MULT && request != SPARSE_STAGE_NNZ_COUNT))
    return SPARSE_STATUS_NOT_SUPPORTED;
  const bool identity = descrB.diag == SPARSE_DIAG_UNIT;
  // B is needed only when its diagonal is not declared unit; with a unit diagonal it is never
  // looked at.
  if (!identity && B == nullptr) return SPARSE_STATUS_INVALID_VALUE;
  const bool withValues = request == SPARSE_STAGE_FULL_MULT;
  CsrView m = viewOf(A);
  if (!structureIsValid(m) || (withValues && !hasEntries(m))) return SPARSE_STATUS_INVALID_VALUE;

  // A B A^T is M^T B M with M = A^T.
  Transposed transposed;
  if (!isTransposed(operation)) {
    const sparse_status_t st = transpose(m, withValues, transposed);
    if (st != SPARSE_STATUS_SUCCESS) return st;
    // The right side reads the dimensions of the old m before m is replaced. From here m points
    // into transposed, which is therefore declared outside this block.
    m = viewOf(transposed, m);
  }

  double *d = nullptr;
  // Counting depends on the pattern of A alone, so in that stage B is neither read nor checked.
  if (!identity && withValues) {
    d = allocArray<double>(m.rows);
    if (d == nullptr) return SPARSE_STATUS_ALLOC_FAILED;
    const sparse_status_t st = diagonalOf(B, m.rows, d);
    if (st != SPARSE_STATUS_SUCCESS) {
      std::free(d);
      return st;
    }
  }
  sparse_matrix *h = newHandle();
  sparse_status_t st = SPARSE_STATUS_ALLOC_FAILED;
  // A null d stands for the identity, or for a count that needs no values. The base is taken from
  // A because m may by now be the 0-based transpose.
  if (h != nullptr) st = gramTriple(m, d, withValues, A->base, h);
  std::free(d);
  if (st != SPARSE_STATUS_SUCCESS) {
    // Freeing the handle alone is enough, as gramTriple attaches arrays to it only when it
    // succeeds.
    std::free(h);
    return st;
  }
  *C = h;
  return SPARSE_STATUS_SUCCESS;
}

sparse_status_t mkl_sparse_syrk(sparse_operation_t operation, const sparse_matrix_t A,
                                sparse_matrix_t *C) {
  // The unit diagonal is what allows the null B in the call below.
  matrix_descr identity{SPARSE_MATRIX_TYPE_DIAGONAL, SPARSE_FILL_MODE_FULL, SPARSE_DIAG_UNIT};
  // syrk forms op(A) op(A)^T, sypr op(A) B op(A)^T: the same with B = I.
  return mkl_sparse_sypr(operation, A, nullptr, identity, C, SPARSE_STAGE_FULL_MULT);
}

}  // namespace mkl
