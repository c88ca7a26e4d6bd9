// Turning a set of rows into a zero-half cut: their combination (each row
// divided by its gcd, rows of kind G negated) and the finishing step that
// weakens the odd coefficients and halves the row.
#pragma once

#include <cstdint>

#include "cuts/zerohalf_system.h"
#include "cuts/zerohalf_weakening.h"

// A combined row in 64-bit integers, dense over the columns, with the list
// of columns it has touched so that clearing and scanning cost only those.
// After a successful finish it also holds the cut in 32 bits: cutNnz
// entries of cutCols (ascending) and cutCoefs (never 0), Σ cutCoefs·x <= cutRhs.
struct ZEROHALFworkRow {
  ZhArray<int64_t> coef;
  ZhArray<int8_t> isTouched;
  ZhArray<int32_t> touched;
  int32_t touchedCount = 0;
  bool sorted = true;  // touched is in ascending order
  int64_t rhs = 0;
  ZhArray<int32_t> cutCols;
  ZhArray<int32_t> cutCoefs;
  int32_t cutNnz = 0;
  int32_t cutRhs = 0;
  ZhArray<int32_t> odd;  // the finishing step's odd columns
  ZEROHALFweakening weakening;
};

// Room for n columns, all coefficients 0.
void ZEROHALFworkRowInit(ZV_context *ctx, int32_t n, ZEROHALFworkRow *work);
// Every coefficient and the rhs back to 0.
void ZEROHALFworkRowClear(ZEROHALFworkRow *work);
// Adds sign × a / g for every entry a of row i (g its gcd) and sign × rhs / g.
void ZEROHALFworkRowAddRow(ZEROHALFworkRow *work, const ZEROHALFilp &ilp, const ZEROHALFparitySystem &system,
                           int32_t row, int64_t sign);
// Sorts the touched columns ascending.
void ZEROHALFworkRowSort(ZEROHALFworkRow *work);
// to := from: coefficients, rhs and touched columns in their order.
void ZEROHALFworkRowCopy(const ZEROHALFworkRow &from, ZEROHALFworkRow *to);

// +1 for a row that enters a combination as it reads (L, E), -1 for G.
inline int64_t zhRowSign(const ZEROHALFilp &ilp, int32_t row) { return ilp.sense[row] == 'G' ? -1 : 1; }

// The combination of rows[0..count) into work: 1, or 0 when checkSlack is
// set and the rows' slacks, added in order, exceed kZhMaxSlack.
int ZEROHALFcombineRows(int32_t count, const int32_t rows[], int checkSlack, const ZEROHALFparitySystem &system,
                        const ZEROHALFilp &ilp, ZEROHALFworkRow *work);

// Turns the combined row of work into its zero-half cut: 1 with the cut in
// work (coefficients halved, rhs (rhs - 1) / 2) and *expectedViolation =
// (1 - total slack) / 2; 0 when no violated cut results (combined slack
// above kZhMaxSlack, no weakening that leaves the rhs odd, a cut whose
// numbers leave 32 bits); -1 when an odd coefficient or an even rhs remains.
int ZEROHALFfinishCut(ZV_context *ctx, ZEROHALFworkRow *work, int cutOff, const ZEROHALFparitySystem &system,
                      const ZEROHALFilp &ilp, double *expectedViolation);

// Σ cutCoefs·x* - cutRhs of the cut in work.
double ZEROHALFcutViolation(const ZEROHALFworkRow &work, const double point[]);
