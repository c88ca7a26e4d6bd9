// The row snapshot store of the presolve data: an append-only log of rows
// and columns saved by the eliminations, from which the postsolve recomputes
// multipliers. ints and words are read in parallel (a word holds a 64-bit
// integer or the bit pattern of a double); entry e spans positions
// [offsets[e], offsets[e + 1]).
//
// Row record at p: (row i, count c), then c (variable, coefficient).
// Column record of variable j at p: (marker, word), (nLin, nNonlin), nLin
// (row, coefficient), nNonlin (row, position in the application Jacobian
// values). The marker says where the objective's part of j's gradient
// comes from (ColumnObjective).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/grow_array.h"
#include "presolve/problem/compressed_matrix.h"

struct PresolveData;

// Marker of a column record: the word holds the presolved objective
// coefficient (linear objective part), j (nonlinear: the gradient is read
// at use time), or what the eliminations added to j's linear coefficient
// (nonlinear: the gradient at use time plus that shift).
enum ColumnObjective : int32_t {
  kObjCoefSaved = 1,
  kObjGradientAtUse = -1,
  kObjGradientShifted = -2,
};

struct RowSnapshotStore {
  GrowArray *ints;
  GrowArray *words;
  GrowArray *offsets;
};

RowSnapshotStore *newRowSnapshotStore(ZV_context *zc);
RowSnapshotStore *copyRowSnapshotStore(ZV_context *zc, const RowSnapshotStore *store);
void freeRowSnapshotStore(RowSnapshotStore *store);
// Closes the entry being written; returns its index.
int32_t closeSnapshotEntry(ZV_context *zc, RowSnapshotStore *store);

// Row i of the row matrix, only the entries of variables not removed whose
// coefficient is not 0.
void saveRowRecord(ZV_context *zc, PresolveData *pd, int32_t i);
struct SavedRow {
  int32_t count;
  const int32_t *vars;
  const int64_t *coefWords;  // bit patterns of the coefficients
  double coef(int32_t k) const;
};
// The row record at *pos; *pos advances past it.
SavedRow readRowRecord(const RowSnapshotStore *store, int64_t *pos);

// Column j (linear entries from the column matrix, nonlinear ones from the
// non-constant pattern), leaving out removed rows and excludedRow (-1 none).
void saveColumnRecord(ZV_context *zc, PresolveData *pd, int32_t j, int32_t excludedRow);
// A view of the linear entries of the column record at *pos (rows in
// indices; no arrays when nLin <= 0); *pos advances past the record. The
// view's arrays are owned by the caller (freeSparseRow).
SparseRow readColumnRecord(ZV_context *zc, const RowSnapshotStore *store, int64_t *pos);

// Bit patterns of doubles in words.
int64_t doubleWord(double v);
double wordDouble(int64_t w);
