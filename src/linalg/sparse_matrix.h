// Sparse matrices in coordinate and compressed-row form.
//
// Index arrays share one index base (0 or 1), passed to every kernel with the
// arrays. A symmetric matrix stores one triangle; the model's Hessians keep
// the upper one (row <= column).
#pragma once

#include <cstdint>

// Coordinate form: three parallel arrays of nnz entries, in any order;
// duplicate entries add up.
struct CooMatrix {
  int32_t nrows;
  int32_t ncols;
  int64_t nnz;
  int32_t *rows;
  int32_t *cols;
  double *values;
};

// Compressed-row form: row i holds the positions rowStart[i] - base up to
// rowStart[i + 1] - base - 1. Column indices are 32-bit (cols) or 64-bit
// (cols64, as the platform library takes them); one of them is set.
struct CsrMatrix {
  int32_t nrows;
  int32_t ncols;
  int64_t *rowStart;
  int32_t *cols;
  int64_t *cols64;
  double *values;
};
