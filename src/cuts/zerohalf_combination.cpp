// Combines rows of the integer system and finishes the combination into a
// zero-half cut: the odd coefficients are made even with the bounds of the
// best weakening, then every number is halved. Outcomes of the finish: a
// violated cut (1), none (0), or broken parity bookkeeping (-1). Sums are
// formed in 64 bits; a cut whose numbers leave 32 bits is not made.
#include "cuts/zerohalf_combination.h"

#include <algorithm>
#include <limits>

#include "cuts/zerohalf_weakening.h"

namespace {

constexpr int64_t kSortCostFactor = 16;  // sorting k columns costs about k x 16 flag reads
constexpr double kRoundingMargin = 1e-9;  // sums in another order differ by far less

bool fits32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void ZEROHALFworkRowInit(ZV_context *ctx, int32_t n, ZEROHALFworkRow *work) {
  work->coef.resize(ctx, n);
  work->isTouched.resize(ctx, n);
  work->touched.resize(ctx, n);
  work->cutCols.resize(ctx, n);
  work->cutCoefs.resize(ctx, n);
  work->odd.resize(ctx, n);
  work->touchedCount = 0;
  work->sorted = true;
  work->rhs = 0;
  work->cutNnz = 0;
  work->cutRhs = 0;
}

void ZEROHALFworkRowClear(ZEROHALFworkRow *work) {
  for (int32_t k = 0; k < work->touchedCount; ++k) {
    const int32_t j = work->touched[k];
    work->coef[j] = 0;
    work->isTouched[j] = 0;
  }
  work->touchedCount = 0;
  work->sorted = true;
  work->rhs = 0;
}

void ZEROHALFworkRowAddRow(ZEROHALFworkRow *work, const ZEROHALFilp &ilp, const ZEROHALFparitySystem &system,
                           int32_t row, int64_t sign) {
  const int64_t g = system.gcd[row];
  const int64_t first = ilp.rowStart[row];
  for (int64_t p = first; p < first + ilp.rowLength[row]; ++p) {
    const int32_t j = ilp.colIndex[p];
    if (work->isTouched[j] == 0) {
      work->isTouched[j] = 1;
      work->touched[work->touchedCount++] = j;
      work->sorted = false;
    }
    work->coef[j] += sign * (ilp.coef[p] / g);
  }
  work->rhs += sign * (ilp.rhs[row] / g);
}

void ZEROHALFworkRowSort(ZEROHALFworkRow *work) {
  if (work->sorted) return;
  const int64_t count = work->touchedCount;
  const int64_t n = work->isTouched.size();
  if (count * kSortCostFactor < n) {
    std::sort(work->touched.data(), work->touched.data() + count);
  } else {  // many columns: collect them in order from the flags
    int32_t k = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (work->isTouched[j] != 0) work->touched[k++] = j;
    }
  }
  work->sorted = true;
}

void ZEROHALFworkRowCopy(const ZEROHALFworkRow &from, ZEROHALFworkRow *to) {
  ZEROHALFworkRowClear(to);
  for (int32_t k = 0; k < from.touchedCount; ++k) {
    const int32_t j = from.touched[k];
    to->touched[k] = j;
    to->isTouched[j] = 1;
    to->coef[j] = from.coef[j];
  }
  to->touchedCount = from.touchedCount;
  to->sorted = from.sorted;
  to->rhs = from.rhs;
}

int ZEROHALFcombineRows(int32_t count, const int32_t rows[], int checkSlack, const ZEROHALFparitySystem &system,
                        const ZEROHALFilp &ilp, ZEROHALFworkRow *work) {
  if (checkSlack != 0) {
    double sum = 0.0;
    for (int32_t k = 0; k < count; ++k) {
      sum += system.slack[rows[k]];
      if (sum > kZhMaxSlack) return 0;
    }
  }
  ZEROHALFworkRowClear(work);
  for (int32_t k = 0; k < count; ++k) ZEROHALFworkRowAddRow(work, ilp, system, rows[k], zhRowSign(ilp, rows[k]));
  return 1;
}

namespace {

// The odd columns of work in the order of its touched list, and the
// combined slack rhs - Σ coefficient·x* summed in that order.
int32_t listOdd(ZEROHALFworkRow *work, const ZEROHALFilp &ilp, double *slack) {
  int32_t numOdd = 0;
  double activity = 0.0;
  for (int32_t k = 0; k < work->touchedCount; ++k) {
    const int32_t j = work->touched[k];
    const int64_t a = work->coef[j];
    if (a == 0) continue;
    activity += static_cast<double>(a) * ilp.point[j];
    if (zhParity(a) != 0) work->odd[numOdd++] = j;
  }
  *slack = static_cast<double>(work->rhs) - activity;
  return numOdd;
}

// False when the combination, taken in the order its columns were touched,
// clearly gives no cut under the cut-off: most do, and they need no sorting.
bool mayGiveCut(ZEROHALFworkRow *work, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp) {
  double slack = 0.0;
  const int32_t numOdd = listOdd(work, ilp, &slack);
  if (slack > kZhMaxSlack + kRoundingMargin) return false;
  double evenValue = 0.0;
  double oddValue = 0.0;
  const int code = ZEROHALFweakeningValues(numOdd, work->odd.data(), -1, -1, zhParity(work->rhs), slack, 1, 0, system,
                                           &evenValue, &oddValue);
  return code != ZH_WEAKEN_NONE && oddValue <= kZhMaxSlack + kRoundingMargin;
}

}  // namespace

int ZEROHALFfinishCut(ZV_context *ctx, ZEROHALFworkRow *work, int cutOff, const ZEROHALFparitySystem &system,
                      const ZEROHALFilp &ilp, double *expectedViolation) {
  if (cutOff != 0 && !work->sorted && !mayGiveCut(work, system, ilp)) return 0;
  ZEROHALFworkRowSort(work);
  double slack = 0.0;
  const int32_t numOdd = listOdd(work, ilp, &slack);
  if (slack > kZhMaxSlack) return 0;
  double evenValue = 0.0;
  double oddValue = 0.0;
  ZEROHALFweakening &record = work->weakening;
  const int code = ZEROHALFbestWeakening(ctx, numOdd, work->odd.data(), zhParity(work->rhs), slack, 1, cutOff, system,
                                         &evenValue, &oddValue, nullptr, &record);
  if (code != ZH_WEAKEN_ODD) return 0;
  *expectedViolation = (1.0 - oddValue) * 0.5;
  for (int32_t k = 0; k < numOdd; ++k) {
    const int32_t j = record.columns[k];
    if (record.sides[k] == kZhUpperSide) {
      work->coef[j] += 1;
      work->rhs += ilp.upper[j];
    } else {
      work->coef[j] -= 1;
      work->rhs -= ilp.lower[j];
    }
  }
  if (zhParity(work->rhs) == 0) return -1;
  work->rhs = (work->rhs - 1) / 2;
  bool fits = fits32(work->rhs);
  int32_t nnz = 0;
  for (int32_t k = 0; k < work->touchedCount; ++k) {
    const int32_t j = work->touched[k];
    const int64_t a = work->coef[j];
    if (zhParity(a) != 0) return -1;
    work->coef[j] = a / 2;
    if (a == 0) continue;
    fits = fits && fits32(a / 2);
    work->cutCols[nnz] = j;
    work->cutCoefs[nnz] = static_cast<int32_t>(a / 2);
    ++nnz;
  }
  if (!fits) return 0;
  work->cutNnz = nnz;
  work->cutRhs = static_cast<int32_t>(work->rhs);
  return 1;
}

double ZEROHALFcutViolation(const ZEROHALFworkRow &work, const double point[]) {
  double activity = 0.0;
  for (int32_t k = 0; k < work.cutNnz; ++k) activity += static_cast<double>(work.cutCoefs[k]) * point[work.cutCols[k]];
  return activity - static_cast<double>(work.cutRhs);
}
