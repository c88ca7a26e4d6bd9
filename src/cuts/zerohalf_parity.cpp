// Builds the parity system of an integer system at x*: weakening classes of
// the columns, gcd, slack and parity row of every row, and the deletion of
// rows that cannot take part in a violated cut (too much slack, no odd
// unfixed column, a duplicate of a row with less slack). Returns 0, or 1
// when x* violates a row.
#include <algorithm>
#include <initializer_list>

#include "cuts/zerohalf_system.h"

namespace {

// Distance to a bound at +-kZhInfiniteBound, which stands for none: far
// enough never to be used for fixing or weakening.
constexpr double kNoBoundDistance = 2.0 * kZhInfiniteBound;

int64_t gcd64(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

void setClassByBound(ZEROHALFparitySystem *s, int32_t j, int64_t bound, int16_t side, double loss) {
  if (zhParity(bound) == 0) {
    s->weakeningClass[j] = ZH_CLASS_EVEN;
    s->evenSide[j] = side;
    s->evenLoss[j] = loss;
  } else {
    s->weakeningClass[j] = ZH_CLASS_ODD;
    s->oddSide[j] = side;
    s->oddLoss[j] = loss;
  }
}

void classifyColumn(const ZEROHALFilp &ilp, ZEROHALFparitySystem *s, int32_t j) {
  const int64_t l = ilp.lower[j];
  const int64_t u = ilp.upper[j];
  const double x = ilp.point[j];
  const bool hasLower = zhHasLowerBound(ilp.lower[j]);
  const bool hasUpper = zhHasUpperBound(ilp.upper[j]);
  if (hasUpper && x > static_cast<double>(u) - kZhFixedTolerance) {
    s->columnFixed[j] = 1;
    setClassByBound(s, j, u, kZhUpperSide, 0.0);
    return;
  }
  if (hasLower && x < static_cast<double>(l) + kZhFixedTolerance) {
    s->columnFixed[j] = 1;
    setClassByBound(s, j, l, kZhLowerSide, 0.0);
    return;
  }
  const double du = hasUpper ? static_cast<double>(u) - x : kNoBoundDistance;
  const double dl = hasLower ? x - static_cast<double>(l) : kNoBoundDistance;
  s->minLoss[j] = std::min(du, dl);
  if (du > 1.0 && dl > 1.0) {
    s->weakeningClass[j] = ZH_CLASS_NONE;
  } else if (du > 1.0) {
    setClassByBound(s, j, l, kZhLowerSide, dl);
  } else if (dl > 1.0) {
    setClassByBound(s, j, u, kZhUpperSide, du);
  } else if (zhParity(l) != zhParity(u)) {
    const bool lowerEven = zhParity(l) == 0;
    s->weakeningClass[j] = ZH_CLASS_BOTH;
    s->evenSide[j] = lowerEven ? kZhLowerSide : kZhUpperSide;
    s->evenLoss[j] = lowerEven ? dl : du;
    s->oddSide[j] = lowerEven ? kZhUpperSide : kZhLowerSide;
    s->oddLoss[j] = lowerEven ? du : dl;
  } else if (du >= dl) {
    setClassByBound(s, j, l, kZhLowerSide, dl);
  } else {
    setClassByBound(s, j, u, kZhUpperSide, du);
  }
}

// The row's slack at x* (0), or 1 when x* violates it; fills its gcd,
// parity row and rhs parity.
int buildRow(const ZEROHALFilp &ilp, ZEROHALFparitySystem *s, int32_t i) {
  const int64_t first = ilp.rowStart[i];
  const int32_t length = ilp.rowLength[i];
  int64_t g = ilp.rhs[i] < 0 ? -int64_t{ilp.rhs[i]} : int64_t{ilp.rhs[i]};
  double activity = 0.0;
  for (int64_t p = first; p < first + length; ++p) {
    const int64_t a = ilp.coef[p];
    g = gcd64(a < 0 ? -a : a, g);
    activity += static_cast<double>(a) * ilp.point[ilp.colIndex[p]];
  }
  if (g == 0) g = 1;  // a row without a coefficient other than 0
  s->gcd[i] = g;
  const double rhs = ilp.rhs[i];
  const double slack = ilp.sense[i] == 'G' ? activity - rhs : rhs - activity;
  s->slack[i] = slack;
  if (slack < -kZhFixedTolerance || (ilp.sense[i] == 'E' && slack > kZhFixedTolerance)) return 1;
  s->rowDeleted[i] = slack > kZhMaxSlack ? 1 : 0;
  int16_t parity = zhParity(ilp.rhs[i] / g);
  s->rowStart[i] = s->nonzeros;
  for (int64_t p = first; p < first + length; ++p) {
    if (zhParity(ilp.coef[p] / g) == 0) continue;
    const int32_t j = ilp.colIndex[p];
    if (s->columnFixed[j] == 0) {
      s->colIndex[s->nonzeros++] = j;
    } else if (s->weakeningClass[j] == ZH_CLASS_ODD) {
      parity ^= 1;
    }
  }
  s->rowLength[i] = static_cast<int32_t>(s->nonzeros - s->rowStart[i]);
  s->rhsParity[i] = parity;
  if (s->rowLength[i] == 0) s->rowDeleted[i] = 1;
  return 0;
}

// Orders parity rows by rhs parity, length and column sequence, then index.
struct ParityRowOrder {
  const ZEROHALFparitySystem *s;
  int compare(int32_t a, int32_t b) const {
    if (s->rhsParity[a] != s->rhsParity[b]) return s->rhsParity[a] < s->rhsParity[b] ? -1 : 1;
    if (s->rowLength[a] != s->rowLength[b]) return s->rowLength[a] < s->rowLength[b] ? -1 : 1;
    const int32_t *ca = s->colIndex.data() + s->rowStart[a];
    const int32_t *cb = s->colIndex.data() + s->rowStart[b];
    for (int32_t k = 0; k < s->rowLength[a]; ++k) {
      if (ca[k] != cb[k]) return ca[k] < cb[k] ? -1 : 1;
    }
    return 0;
  }
  bool operator()(int32_t a, int32_t b) const {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : a < b;
  }
};

// Of rows with the same parity row, compared pairwise in index order with
// the one of larger slack deleted (the earlier one on equal slacks), the
// last row of the smallest slack is the one that stays.
void deleteDuplicateRows(ZV_context *ctx, ZEROHALFparitySystem *s) {
  ZhArray<int32_t> order(ctx, s->rows);
  int32_t count = 0;
  for (int32_t i = 0; i < s->rows; ++i) {
    if (s->rowDeleted[i] == 0) order[count++] = i;
  }
  const ParityRowOrder less{s};
  std::sort(order.data(), order.data() + count, less);
  for (int32_t k = 0; k < count;) {
    int32_t end = k + 1;
    while (end < count && less.compare(order[k], order[end]) == 0) ++end;
    int32_t keep = order[k];
    for (int32_t t = k + 1; t < end; ++t) {
      if (s->slack[order[t]] <= s->slack[keep]) keep = order[t];
    }
    for (int32_t t = k; t < end; ++t) {
      if (order[t] != keep) s->rowDeleted[order[t]] = 1;
    }
    k = end;
  }
}

}  // namespace

int ZEROHALFbuildParitySystem(ZV_context *ctx, const ZEROHALFilp &ilp, ZEROHALFparitySystem *s) {
  const int32_t m = ilp.rows;
  const int32_t n = ilp.columns;
  s->rows = m;
  s->columns = n;
  s->nonzeros = 0;
  s->point = ilp.point;
  s->rowStart.resize(ctx, m);
  s->rowLength.resize(ctx, m);
  s->colIndex.resize(ctx, ilp.nonzeros);
  s->rhsParity.resize(ctx, m);
  s->slack.resize(ctx, m);
  s->rowDeleted.resize(ctx, m);
  s->gcd.resize(ctx, m);
  for (ZhArray<int16_t> *a : {&s->columnFixed, &s->weakeningClass, &s->evenSide, &s->oddSide}) a->resize(ctx, n);
  for (ZhArray<double> *a : {&s->evenLoss, &s->oddLoss, &s->minLoss}) a->resize(ctx, n);
  for (int32_t j = 0; j < n; ++j) classifyColumn(ilp, s, j);
  for (int32_t i = 0; i < m; ++i) {
    if (buildRow(ilp, s, i) != 0) return 1;
  }
  deleteDuplicateRows(ctx, s);
  return 0;
}
