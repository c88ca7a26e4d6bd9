// Sparse inspector-executor routines of the platform math library, in our own
// implementation. Integers are 64-bit throughout.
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
// index base of A; the same pattern always yields the same positions.
#pragma once

#include <cstdint>

extern "C" {

typedef enum {
  SPARSE_STATUS_SUCCESS = 0,
  SPARSE_STATUS_NOT_INITIALIZED = 1,
  SPARSE_STATUS_ALLOC_FAILED = 2,
  SPARSE_STATUS_INVALID_VALUE = 3,
  SPARSE_STATUS_EXECUTION_FAILED = 4,
  SPARSE_STATUS_INTERNAL_ERROR = 5,
  SPARSE_STATUS_NOT_SUPPORTED = 6
} sparse_status_t;

typedef enum { SPARSE_INDEX_BASE_ZERO = 0, SPARSE_INDEX_BASE_ONE = 1 } sparse_index_base_t;

typedef enum {
  SPARSE_OPERATION_NON_TRANSPOSE = 10,
  SPARSE_OPERATION_TRANSPOSE = 11,
  SPARSE_OPERATION_CONJUGATE_TRANSPOSE = 12
} sparse_operation_t;

typedef enum {
  SPARSE_MATRIX_TYPE_GENERAL = 20,
  SPARSE_MATRIX_TYPE_SYMMETRIC = 21,
  SPARSE_MATRIX_TYPE_HERMITIAN = 22,
  SPARSE_MATRIX_TYPE_TRIANGULAR = 23,
  SPARSE_MATRIX_TYPE_DIAGONAL = 24
} sparse_matrix_type_t;

typedef enum {
  SPARSE_FILL_MODE_LOWER = 40,
  SPARSE_FILL_MODE_UPPER = 41,
  SPARSE_FILL_MODE_FULL = 42
} sparse_fill_mode_t;

typedef enum { SPARSE_DIAG_NON_UNIT = 50, SPARSE_DIAG_UNIT = 51 } sparse_diag_type_t;

typedef enum {
  SPARSE_STAGE_FULL_MULT = 90,
  SPARSE_STAGE_NNZ_COUNT = 91,
  SPARSE_STAGE_FINALIZE_MULT = 92,
  SPARSE_STAGE_FULL_MULT_NO_VAL = 93,
  SPARSE_STAGE_FINALIZE_MULT_NO_VAL = 94
} sparse_request_t;

struct matrix_descr {
  sparse_matrix_type_t type;
  sparse_fill_mode_t mode;
  sparse_diag_type_t diag;
};

struct sparse_matrix;
typedef struct sparse_matrix *sparse_matrix_t;

// A handle over a compressed-row matrix: row i holds the positions
// rows_start[i] - base .. rows_end[i] - base - 1. values may be null for a
// pattern that only enters the counting stage of a product.
sparse_status_t mkl_sparse_d_create_csr(sparse_matrix_t *A, sparse_index_base_t indexing,
                                        int64_t rows, int64_t cols, int64_t *rows_start,
                                        int64_t *rows_end, int64_t *col_indx, double *values);

// The arrays behind a handle (no copy). After the counting stage of a product
// only the row pointers exist; col_indx and values come back null.
sparse_status_t mkl_sparse_d_export_csr(const sparse_matrix_t source, sparse_index_base_t *indexing,
                                        int64_t *rows, int64_t *cols, int64_t **rows_start,
                                        int64_t **rows_end, int64_t **col_indx, double **values);

sparse_status_t mkl_sparse_destroy(sparse_matrix_t A);

// Announces expected products; recorded only.
sparse_status_t mkl_sparse_set_mv_hint(const sparse_matrix_t A, sparse_operation_t operation,
                                       struct matrix_descr descr, int64_t expected_calls);

// Checks the matrix (row pointers and column indices in range).
sparse_status_t mkl_sparse_optimize(sparse_matrix_t A);

// y = alpha op(A) x + beta y (y is not read when beta is 0).
sparse_status_t mkl_sparse_d_mv(sparse_operation_t operation, double alpha, const sparse_matrix_t A,
                                struct matrix_descr descr, const double *x, double beta, double *y);

// C = upper triangle of op(A) B op(A)^T, that is A^T B A for the transposed
// operation and A B A^T otherwise.
sparse_status_t mkl_sparse_sypr(sparse_operation_t operation, const sparse_matrix_t A,
                                const sparse_matrix_t B, struct matrix_descr descrB,
                                sparse_matrix_t *C, sparse_request_t request);

// C = upper triangle of op(A) op(A)^T.
sparse_status_t mkl_sparse_syrk(sparse_operation_t operation, const sparse_matrix_t A,
                                sparse_matrix_t *C);

}  // extern "C"
