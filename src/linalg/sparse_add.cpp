/*
 * Forms the union of two sparse patterns, and optionally the summed values, in one walk over the
 * rows. All public functions feed patternUnion and differ only in the outputs they pass;
 * sparseAddCount passes none and uses just the returned size. Row starts are first built for both
 * operands, then each row visits A's entries before B's, with a marker array detecting columns
 * already seen. The marker, row-start and accumulator arrays are used without being cleared, so
 * WorkArray has to deliver zeroed elements.
 */
#include "linalg/sparse_add.h"

#include "linalg/work_array.h"

namespace {

struct Operand {
  int64_t nnz;
  const int32_t *rows;
  const int32_t *cols;
  const double *vals;
};

// Where the union goes; every pointer may be null.
struct UnionOutput {
  int32_t *rows32 = nullptr;
  int32_t *cols32 = nullptr;
  int64_t *rowStart = nullptr;
  int64_t *cols64 = nullptr;
  double *vals = nullptr;
  int64_t capacity = 0;
};

// Exclusive row starts of an operand grouped by row.
void rowStarts(const Operand &m, int32_t n, int64_t *start) {
  // Counts are stored one place late so that the running sum yields starts: rows 0 0 2 with n = 3
  // give 0 2 0 1, then 0 2 2 3, where row 1 is empty. Entries must be in ascending row order,
  // because these starts are used as indices into the input arrays.
  for (int64_t e = 0; e < m.nnz; ++e) ++start[m.rows[e] + 1];
  for (int32_t i = 0; i < n; ++i) start[i + 1] += start[i];
}

// Walks the union row by row; returns the number of positions.
int64_t patternUnion(ZV_context *zc, int32_t mode, int32_t n, const Operand &a, const Operand &b,
                     const UnionOutput &out) {
  const bool pattern = mode == 0 || mode == 2;
  const bool values = (mode == 1 || mode == 2) && out.vals != nullptr;
  WorkArray<int32_t> marker(zc, n);
  WorkArray<int64_t> startA(zc, int64_t{n} + 1);
  WorkArray<int64_t> startB(zc, int64_t{n} + 1);
  WorkArray<int32_t> list(zc, values ? n : 0);
  WorkArray<double> accumulator(zc, values ? n : 0);
  if (values)
    for (int64_t k = 0; k < out.capacity; ++k) out.vals[k] = 0.0;
  rowStarts(a, n, startA.data());
  rowStarts(b, n, startB.data());

  int64_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (pattern && out.rowStart != nullptr) out.rowStart[i] = k;
    const int64_t rowFirst = k;
    int32_t listLength = 0;
    const Operand *operands[2] = {&a, &b};
    const int64_t *starts[2] = {startA.data(), startB.data()};
    for (int side = 0; side < 2; ++side) {
      const Operand &m = *operands[side];
      for (int64_t e = starts[side][i]; e < starts[side][i + 1]; ++e) {
        const int32_t c = m.cols[e];
        // marker[c] holds 1 plus the last row that contained column c, or 0 if none did. Entries
        // left by earlier rows are therefore at most i, and no reset is needed between rows.
        if (marker[c] <= i) {
          marker[c] = i + 1;
          if (pattern && k < out.capacity) {
            if (out.rows32 != nullptr) out.rows32[k] = i;
            if (out.cols32 != nullptr) out.cols32[k] = c;
            if (out.cols64 != nullptr) out.cols64[k] = c;
          }
          // Advances even when nothing is stored, so the returned size is the full union also with
          // capacity 0, and a values-only call numbers positions as a pattern call does.
          ++k;
          if (values) list[listLength++] = c;
        }
        // Runs for repeated columns too, so duplicates within one operand are summed as well. An
        // operand without values adds only its pattern.
        if (values && m.vals != nullptr) accumulator[c] += m.vals[e];
      }
    }
    if (values) {
      // list keeps the order of first appearance, so its entry t belongs to position rowFirst + t.
      // With A's columns 2 0 and B's 0 1 the row is stored as 2 0 1. Resetting only the listed
      // columns keeps the total work linear.
      for (int32_t t = 0; t < listLength; ++t) {
        const int32_t c = list[t];
        if (rowFirst + t < out.capacity) out.vals[rowFirst + t] = accumulator[c];
        accumulator[c] = 0.0;
      }
    }
  }
  if (pattern && out.rowStart != nullptr) out.rowStart[n] = k;
  return k;
}

}  // namespace

int sparseAddCount(ZV_context *zc, int32_t n, int64_t nnzA, const int32_t *rowsA,
                   const int32_t *colsA, int64_t nnzB, const int32_t *rowsB, const int32_t *colsB,
                   int64_t *count) {
  *count = patternUnion(zc, 0, n, Operand{nnzA, rowsA, colsA, nullptr},
                        Operand{nnzB, rowsB, colsB, nullptr}, UnionOutput{});
  return 0;
}

int sparseAdd(ZV_context *zc, int32_t mode, int32_t n, int64_t nnzA, const int32_t *rowsA,
              const int32_t *colsA, const double *valsA, int64_t nnzB, const int32_t *rowsB,
              const int32_t *colsB, const double *valsB, int64_t nnzOut, int32_t *outRows,
              int32_t *outCols, double *outVals) {
  patternUnion(zc, mode, n, Operand{nnzA, rowsA, colsA, valsA}, Operand{nnzB, rowsB, colsB, valsB},
               UnionOutput{outRows, outCols, nullptr, nullptr, outVals, nnzOut});
  return 0;
}

int sparseAdd_64(ZV_context *zc, int32_t mode, int32_t n, int64_t nnzA, const int32_t *rowsA,
                 const int32_t *colsA, const double *valsA, int64_t nnzB, const int32_t *rowsB,
                 const int32_t *colsB, const double *valsB, int64_t nnzOut, int64_t *outRowStart,
                 int64_t *outCols, double *outVals) {
  // Row starts replace the row index of each entry, and the columns go to the 64-bit output.
  patternUnion(zc, mode, n, Operand{nnzA, rowsA, colsA, valsA}, Operand{nnzB, rowsB, colsB, valsB},
               UnionOutput{nullptr, nullptr, outRowStart, outCols, outVals, nnzOut});
  return 0;
}
