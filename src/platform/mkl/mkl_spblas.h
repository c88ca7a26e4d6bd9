// Sparse inspector-executor routines of the platform math library, in our own
// implementation. Integers are 64-bit (MKL_INT) throughout.
//
// A handle made by mkl_sparse_d_create_csr uses the caller's arrays in place;
// a handle made by a product (sypr, syrk) owns its arrays. Only what the
// sparse kernels use is offered:
//   - mv on general matrices (either operation) and on symmetric matrices
//     stored as one triangle;
//   - sypr with op(A) transposed or not, B absent (identity, descriptor
//     diagonal with unit diagonal) or a diagonal matrix, in the stages that
//     count entries only or compute everything; syrk as sypr with B = I.
// Other descriptors or stages give SPARSE_STATUS_NOT_SUPPORTED. Product
// results hold the upper triangle, columns ascending in every row, and use the
// index base of A; the same pattern always yields the same positions. The
// triple products check the row pointers and column indices of their
// operands; mv trusts them.
#pragma once

#include <cstdint>

namespace mkl {

using MKL_INT = int64_t;

enum sparse_status_t {
  SPARSE_STATUS_SUCCESS = 0,
  SPARSE_STATUS_NOT_INITIALIZED = 1,
  SPARSE_STATUS_ALLOC_FAILED = 2,
  SPARSE_STATUS_INVALID_VALUE = 3,
  SPARSE_STATUS_EXECUTION_FAILED = 4,
  SPARSE_STATUS_INTERNAL_ERROR = 5,
  SPARSE_STATUS_NOT_SUPPORTED = 6
};

enum sparse_index_base_t { SPARSE_INDEX_BASE_ZERO = 0, SPARSE_INDEX_BASE_ONE = 1 };

enum sparse_operation_t {
  SPARSE_OPERATION_NON_TRANSPOSE = 10,
  SPARSE_OPERATION_TRANSPOSE = 11,
  SPARSE_OPERATION_CONJUGATE_TRANSPOSE = 12
};

enum sparse_matrix_type_t {
  SPARSE_MATRIX_TYPE_GENERAL = 20,
  SPARSE_MATRIX_TYPE_SYMMETRIC = 21,
  SPARSE_MATRIX_TYPE_HERMITIAN = 22,
  SPARSE_MATRIX_TYPE_TRIANGULAR = 23,
  SPARSE_MATRIX_TYPE_DIAGONAL = 24
};

enum sparse_fill_mode_t {
  SPARSE_FILL_MODE_LOWER = 40,
  SPARSE_FILL_MODE_UPPER = 41,
  SPARSE_FILL_MODE_FULL = 42
};

enum sparse_diag_type_t { SPARSE_DIAG_NON_UNIT = 50, SPARSE_DIAG_UNIT = 51 };

enum sparse_request_t {
  SPARSE_STAGE_FULL_MULT = 90,
  SPARSE_STAGE_NNZ_COUNT = 91,
  SPARSE_STAGE_FINALIZE_MULT = 92,
  SPARSE_STAGE_FULL_MULT_NO_VAL = 93,
  SPARSE_STAGE_FINALIZE_MULT_NO_VAL = 94
};

struct matrix_descr {
  sparse_matrix_type_t type;
  sparse_fill_mode_t mode;
  sparse_diag_type_t diag;
};

struct sparse_matrix;
using sparse_matrix_t = sparse_matrix *;

// A handle over a compressed-row matrix: row i holds the positions
// rows_start[i] - base .. rows_end[i] - base - 1. values may be null for a
// pattern that only enters the counting stage of a product.
sparse_status_t mkl_sparse_d_create_csr(sparse_matrix_t *A, sparse_index_base_t indexing,
                                        MKL_INT rows, MKL_INT cols, MKL_INT *rows_start,
                                        MKL_INT *rows_end, MKL_INT *col_indx, double *values);

// The arrays behind a handle (no copy). After the counting stage of a product
// only the row pointers exist; col_indx and values come back null.
sparse_status_t mkl_sparse_d_export_csr(const sparse_matrix_t source, sparse_index_base_t *indexing,
                                        MKL_INT *rows, MKL_INT *cols, MKL_INT **rows_start,
                                        MKL_INT **rows_end, MKL_INT **col_indx, double **values);

sparse_status_t mkl_sparse_destroy(sparse_matrix_t A);

// Announces expected products; recorded only.
sparse_status_t mkl_sparse_set_mv_hint(const sparse_matrix_t A, sparse_operation_t operation,
                                       matrix_descr descr, MKL_INT expected_calls);

// Nothing to prepare: the products need no analysis.
sparse_status_t mkl_sparse_optimize(sparse_matrix_t A);

// y = alpha op(A) x + beta y (y is not read when beta is 0).
sparse_status_t mkl_sparse_d_mv(sparse_operation_t operation, double alpha, const sparse_matrix_t A,
                                matrix_descr descr, const double *x, double beta, double *y);

// C = upper triangle of op(A) B op(A)^T, that is A^T B A for the transposed
// operation and A B A^T otherwise.
sparse_status_t mkl_sparse_sypr(sparse_operation_t operation, const sparse_matrix_t A,
                                const sparse_matrix_t B, matrix_descr descrB, sparse_matrix_t *C,
                                sparse_request_t request);

// C = upper triangle of op(A) op(A)^T.
sparse_status_t mkl_sparse_syrk(sparse_operation_t operation, const sparse_matrix_t A,
                                sparse_matrix_t *C);

}  // namespace mkl
