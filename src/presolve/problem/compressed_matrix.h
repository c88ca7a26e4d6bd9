// CompressedMatrix: a sparse matrix of compressed lines (rows of a row-wise
// matrix, columns of a column-wise one) whose entries are sorted by minor
// index, each line followed by spare slots so that it can grow in place.
//
// Room rule: a line with n entries gets room(n) = trunc(n growth + spare)
// slots in all; a matrix built for nnz entries has trunc(nMajor spare +
// growth nnz) slots. Room changes only through growLines, clearLine and
// re-creation; the edits never move other lines.
#pragma once

#include <cstdint>
#include <memory>

#include "context/context.h"

struct MatrixLine {
  int64_t start;
  int64_t end;  // slots [start, end) hold the line, [end, next start) its room
};

struct CompressedMatrix {
  int32_t nMajor;
  int32_t nMinor;
  int64_t nnz;
  int64_t capacity;
  double growth;
  int32_t spare;
  double *values;
  int32_t *minor;
  MatrixLine *lines;  // nMajor + 1, the last one a sentinel
};

// A small sparse vector; both arrays are absent when count is 0.
struct SparseRow {
  int32_t count;
  int32_t *indices;
  double *values;
};

int64_t lineRoom(const CompressedMatrix *m, int64_t n);
inline int64_t lineLength(const CompressedMatrix *m, int32_t k) { return m->lines[k].end - m->lines[k].start; }

// A matrix of the given shape from nnz triplets sorted by major index (equal
// minor indices adjacent and ascending inside a line). Adjacent duplicates
// are summed; entries whose minor index is masked (mask[minor] != 0) are
// left out. values NULL gives a pattern (values 0); minor NULL gives an
// empty matrix. Entries out of order or out of range are skipped.
CompressedMatrix *newCompressedMatrix(ZV_context *zc, int32_t nMajor, int32_t nMinor, int64_t nnz,
                                      const double *values, const int32_t *minor, double growth,
                                      const int32_t *major, int32_t spare, const int32_t *mask);
void freeCompressedMatrix(CompressedMatrix *m);

// Holds a matrix while more allocations follow, so that an out-of-memory
// exception does not leak it.
struct CompressedMatrixRelease {
  void operator()(CompressedMatrix *m) const { freeCompressedMatrix(m); }
};
using CompressedMatrixOwner = std::unique_ptr<CompressedMatrix, CompressedMatrixRelease>;
// The same entries with the roles of lines and minor indices exchanged;
// every line, empty ones included, gets its room.
CompressedMatrix *transposeCompressedMatrix(ZV_context *zc, const CompressedMatrix *m);
// A + B (same shape). With origin, *origin receives per slot of the result
// 0 (only in A), 1 (only in B) or 2 (in both; kept even when the sum is 0),
// -1 for the spare slots.
CompressedMatrix *addCompressedMatrices(ZV_context *zc, const CompressedMatrix *a, const CompressedMatrix *b,
                                        int32_t **origin, int32_t spare, double growth);
// Adds k lines holding the given entries (absolute line numbers at or
// beyond the old nMajor, sorted by line).
void appendLines(ZV_context *zc, CompressedMatrix *m, int32_t k, int64_t count, const double *values,
                 const int32_t *minor, const int32_t *major);
// Re-lays out every line with at least extra[k] spare slots.
void growLines(ZV_context *zc, CompressedMatrix *m, const int32_t *extra);
// Empties the line and hands its slots to the room of the line before it.
void clearLine(CompressedMatrix *m, int32_t k);
int32_t spareRoom(const CompressedMatrix *m, int32_t k);
// Position of key in the sorted array, or where it would be inserted.
int64_t binarySearchInt(int32_t key, const int32_t *a, int64_t n);

// The line edits merge a sorted index list into the line and return its new
// length; a new value exactly 0 is not stored. When the merged line would
// not fit into the line's slots and room, nothing changes and -1 is
// returned (the callers request room before editing).
//
// Entry a leaves, entry b gains delta (dropped when |old + delta| < tol).
int64_t replaceEntryPair(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t a, int32_t b, double delta,
                         double tol);
// Entry a gains delta (dropped when |old + delta| < tol).
int64_t addToEntry(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t a, double delta, double tol);
// Substitutes x_p = (rhs - sum coefs[t] x_t) / coefs[pivotPos], p =
// indices[pivotPos], into a line holding x_p with coefficient factor:
// entry p leaves, entry t becomes old - coefs[t] / coefs[pivotPos] factor
// (dropped below tol). indices ascending.
int64_t eliminateWithRow(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t pivotPos, int32_t count,
                         const int32_t *indices, double factor, double tol, const double *coefs);

SparseRow newSparseRow(ZV_context *zc, int32_t n);
void freeSparseRow(SparseRow *row);
// Copies, in line order, the entries whose minor index k has mask[k] = 0
// and k != key; out must have room for them.
void fillSparseRowFromLine(ZV_context *zc, const CompressedMatrix *m, int32_t line, SparseRow *out,
                           const int32_t *mask, int32_t key);
