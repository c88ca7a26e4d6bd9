// Storage of the LP subproblem and its matrix builders: the column-ordered
// matrix of the one-sided Jacobian followed by the elastic columns, -1 and
// +1 per penalised equality row and +1 per penalised inequality row.
#include "lp/lp_subproblem.h"

#include <algorithm>

#include "activeset/active_set_state.h"
#include "context/alloc.h"

namespace {

// Sizes the LP arrays for the largest case, then builds the matrix in two passes that share one
// ordering. The pattern pass sets column lengths, starts and indices; the value pass places
// coefficients at the starts it is given. Both walk the Jacobian triplets in sequence and reach
// the elastic columns through one helper, so a value lands beside its own row index. The penalty
// mode, lpCols and the triplet order must therefore agree between the passes.
constexpr int32_t kLinearConstraint = 1;

// Raises a size to at least 1, so an LP without rows or entries still requests one element:
// count(0) is 1.
uint64_t count(int64_t v) { return static_cast<uint64_t>(std::max<int64_t>(v, 1)); }

// Visits the elastic entries in column order: fn(column, row, coefficient).
template <typename Fn>
void forEachElasticEntry(const ZV_context *zc, const ActiveSetState *as, Fn fn) {
  const OneSidedRowForm &r = as->rows;
  if (as->lpPenaltyMode == 0) return;
  // The column advances only for penalised rows, which keeps the elastic columns contiguous.
  // lpCols has to equal pre_n plus the number of calls to fn, since the builders write through the
  // column without a range check.
  int32_t col = zc->pre_n;
  // With pre_n = 4, two equality rows and one inequality row, all penalised, columns 4 and 5 take
  // -1 in rows 0 and 1, columns 6 and 7 take +1 in the same rows, and column 8 takes +1 in row 2.
  for (const double coefficient : {-1.0, 1.0}) {
    for (int32_t i = 0; i < r.nEq; ++i) {
      if (lpRowIsPenalized(zc, as, i)) fn(col++, i, coefficient);
    }
  }
  for (int32_t i = r.nEq; i < r.nRows; ++i) {
    if (lpRowIsPenalized(zc, as, i)) fn(col++, i, 1.0);
  }
}

}  // namespace

void allocLpSubproblem(ZV_context *zc, ActiveSetState *as) {
  const ActiveSetDims &d = as->allocated;
  // Every row penalised: two elastic columns per equality row, one per other.
  const int64_t cols = std::max<int64_t>(d.lpCols, d.n + 2 * int64_t{zc->pre_nEq} + d.nRows);
  // An elastic column holds a single entry, so the entry count grows by the same amount as the
  // column count.
  const int64_t nnz = std::max<int64_t>(d.lpNnz, d.rowJacNnz + 2 * int64_t{zc->pre_nEq} + d.nRows);
  LpSubproblem &lp = as->lp;
  for (int32_t **p : {&as->lpMatIndex, &lp.colIndex}) allocInts(zc, p, count(nnz));
  allocDoubles(zc, &lp.values, count(nnz));
  for (int32_t **p : {&lp.colLengths, &lp.fill}) allocInts(zc, p, count(cols));
  allocInts(zc, &lp.starts32, count(cols + 1));
  allocInt64s(zc, &as->lpMatStart, count(cols + 1));
  allocInts(zc, &as->lpBasis, count(cols + d.nRows));
  for (double **p : {&lp.cost, &lp.colLower, &lp.colUpper, &lp.reducedCosts}) allocDoubles(zc, p, count(cols));
  for (double **p : {&lp.rowLower, &lp.rowUpper}) allocDoubles(zc, p, count(d.nRows));
  // The primal solution holds the columns, the rows and one more entry.
  for (double **p : {&as->lpStep, &as->lpStepSaved, &as->lpStepBest}) allocDoubles(zc, p, count(cols + d.nRows + 1));
  for (int32_t **p : {&as->lpBasisSaved, &as->lpBasisBest}) allocInts(zc, p, count(cols + d.nRows));
  allocInts(zc, &as->wsRowMark, count(d.nRows));
  allocInts(zc, &as->wsBoxState, count(d.n));
  allocDoubles(zc, &as->lpRowsWork, count(d.nRows));
}

// lpMatIndex, lpMatStart, lpBasis and lpStep are sized in allocLpSubproblem but belong to the
// active-set block, so they are left alone here.
void freeLpSubproblem(ActiveSetState *as) {
  LpSubproblem &lp = as->lp;
  for (int32_t **p : {&lp.colIndex, &lp.colLengths, &lp.fill, &lp.starts32, &as->lpBasisSaved, &as->lpBasisBest,
                      &as->wsRowMark, &as->wsBoxState}) {
    freeInts(p);
  }
  for (double **p : {&as->lpStepSaved, &as->lpStepBest, &as->lpRowsWork}) freeDoubles(p);
  for (double **p : {&lp.values, &lp.cost, &lp.colLower, &lp.colUpper, &lp.rowLower, &lp.rowUpper,
                     &lp.reducedCosts}) {
    freeDoubles(p);
  }
}

// Arrays, loadMode and the last objective value keep their contents.
void startLpSubproblem(ActiveSetState *as) {
  LpSubproblem &lp = as->lp;
  lp.iterSimplexIters = lp.iterLpSolves = lp.iterQpSolves = 0;
  lp.lpSolves = lp.resolveSolves = lp.parametricSolves = 0;
  lp.lpIters = lp.resolveIters = lp.parametricIters = 0;
  lp.status = LP_STATUS_OPTIMAL;
  lp.objectiveKind = LP_OBJECTIVE_MODEL;
  lp.matrixChanged = lp.unboundedFound = lp.solved = 0;
  as->wsUnchangedCount = 0;
}

void resetLpStart(ZV_context *zc, int32_t nRows, int32_t lpCols, int32_t *basis, double *primal, double *duals) {
  (void)zc;
  (void)primal;
  std::fill(basis, basis + int64_t{lpCols} + nRows, LP_BASIS_AT_LOWER);
  std::fill(duals, duals + int64_t{nRows} + 1, 0.0);
}

bool lpRowIsPenalized(const ZV_context *zc, const ActiveSetState *as, int32_t row) {
  switch (as->lpPenaltyMode) {
    case 1: return true;
    case 2: {
      // In mode 2 linear constraints stay hard. A row with no constraint behind it (negative
      // index) is penalised, and testing that first keeps the index out of pre_cType.
      const int32_t con = as->rows.rowToCon[row];
      return con < 0 || zc->pre_cType == nullptr || zc->pre_cType[con] != kLinearConstraint;
    }
    default: return false;
  }
}

void buildLpMatrixStructure(ZV_context *zc, int64_t jacNnz, const int32_t *jacRow, const int32_t *jacCol,
                            const int32_t *jacColCount, int32_t *fill, int32_t *rowIndex, int32_t *colIndex,
                            int32_t *colLengths, int64_t *colStarts) {
  const ActiveSetState *as = zc->activeSetState;
  const int32_t n = zc->pre_n, ncols = as->lpCols;
  for (int32_t j = 0; j < ncols; ++j) colLengths[j] = j < n ? jacColCount[j] : 0;
  forEachElasticEntry(zc, as, [&](int32_t col, int32_t, double) { colLengths[col] = 1; });
  // Running sum of the lengths: 2, 1, 3 give the starts 0, 2, 3, 6.
  colStarts[0] = 0;
  for (int32_t j = 0; j < ncols; ++j) colStarts[j + 1] = colStarts[j] + colLengths[j];
  std::fill(fill, fill + ncols, 0);
  for (int64_t k = 0; k < jacNnz; ++k) {
    const int32_t c = jacCol[k] - 1;
    // With those starts, the second triplet of 1-based column 3 has c = 2 and fill 1, so it goes
    // to 3 + 1 = 4. jacColCount must match the triplets, or a column would spill into the next
    // one.
    const int64_t pos = colStarts[c] + fill[c]++;
    rowIndex[pos] = jacRow[k] - 1;
    colIndex[pos] = c;
  }
  forEachElasticEntry(zc, as, [&](int32_t col, int32_t row, double) {
    rowIndex[colStarts[col]] = row;
    colIndex[colStarts[col]] = col;
  });
}

void buildLpMatrixPattern(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  buildLpMatrixStructure(zc, r.rowJacNnz, r.rowJacRow, r.rowJacCol, r.rowJacColCount, as->lp.fill, as->lpMatIndex,
                         as->lp.colIndex, as->lp.colLengths, as->lpMatStart);
}

void fillLpMatrixValues(ZV_context *zc, int64_t jacNnz, const double *jacValues, const int32_t *jacCol,
                        const int64_t *colStarts, int32_t *fill, double *values) {
  const ActiveSetState *as = zc->activeSetState;
  // The counters still hold the totals of an earlier pass; from zero, the same triplet order leads
  // to the same positions as in the pattern.
  std::fill(fill, fill + as->lpCols, 0);
  for (int64_t k = 0; k < jacNnz; ++k) {
    const int32_t c = jacCol[k] - 1;
    values[colStarts[c] + fill[c]++] = jacValues[k];
  }
  forEachElasticEntry(zc, as, [&](int32_t col, int32_t, double coefficient) { values[colStarts[col]] = coefficient; });
}
