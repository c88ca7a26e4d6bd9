// Builds the 0-1 knapsack of one linear row: the non-binary terms leave by
// their worst case over their bounds, binaries fixed at one move to the
// sides, negative items are complemented, and the tighter usable side gives
// the capacity. Outcomes: no knapsack, a knapsack, or a row that no point
// satisfies.
#include "cuts/knapsack_row.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/row_helpers.h"

namespace {

constexpr int32_t kBinary = 2;  // app_xType of a binary variable

// The row's two sides, each finite when strictly inside the bound range.
struct Sides {
  double lo, up;
  double inf;
  bool loFinite() const { return lo > -inf && lo < inf; }
  bool upFinite() const { return up > -inf && up < inf; }
  // Both sides lose the constant term c.
  void shift(double c) {
    if (loFinite()) lo -= c;
    if (upFinite()) up -= c;
  }
};

// The term c x over xLo <= x <= xUp leaves the row by its worst case: the
// upper side takes its smallest value, the lower side its largest (a side
// without the bound that gives it is dropped).
void relaxTerm(double c, double xLo, double xUp, Sides &s) {
  const bool hasLo = xLo > -s.inf;
  const bool hasUp = xUp < s.inf;
  const double upBound = c > 0.0 ? xLo : xUp;  // the bound of the term's smallest value
  const double loBound = c > 0.0 ? xUp : xLo;
  const bool upHas = c > 0.0 ? hasLo : hasUp;
  const bool loHas = c > 0.0 ? hasUp : hasLo;
  if (s.upFinite()) s.up = upHas ? s.up - c * upBound : DBL_MAX;
  if (s.loFinite()) s.lo = loHas ? s.lo - c * loBound : -DBL_MAX;
}

enum EntryStatus : int32_t { kDropped = 0, kItem = 1 };

}  // namespace

int CUTSbuildKnapsackRow(const ZV_context *ctx, int32_t nnz, const int32_t vars[], const double coefs[],
                         const int32_t xType[], const double xLo[], double lo, double up, const double xUp[],
                         double *capacity, int32_t *k, int32_t itemVars[], double itemWeights[], int32_t itemFlags[],
                         int32_t workStatus[], double workWeight[], int32_t workFlag[]) {
  *k = 0;
  *capacity = 0.0;
  Sides s{std::isnan(lo) ? -DBL_MAX : lo, std::isnan(up) ? DBL_MAX : up, ctx->options.bndrange};
  for (int32_t e = 0; e < nnz; ++e) {
    if (!std::isfinite(coefs[e])) return 0;
  }
  // Non-binary terms first, then the binaries.
  for (int32_t e = 0; e < nnz; ++e) {
    const int32_t j = vars[e];
    workStatus[e] = kDropped;
    if (xType[j] != kBinary) relaxTerm(coefs[e], xLo[j], xUp[j], s);
  }
  if (!s.loFinite() && !s.upFinite()) return 0;
  for (int32_t e = 0; e < nnz; ++e) {
    const int32_t j = vars[e];
    if (xType[j] != kBinary) continue;
    if (relativeEqual(xLo[j], xUp[j], kCutsZero) == 0) {
      workStatus[e] = kItem;
    } else if (relativeEqual(xLo[j], 1.0, kCutsZero) != 0 && relativeEqual(xUp[j], 1.0, kCutsZero) != 0) {
      s.shift(coefs[e]);  // fixed at one
    }
  }
  // Complementing: c x = c + |c| (1 - x) on the side it would lower.
  for (int32_t e = 0; e < nnz; ++e) {
    if (workStatus[e] != kItem) continue;
    if (coefs[e] < 0.0 && s.upFinite()) s.up -= coefs[e];
    if (coefs[e] > 0.0 && s.loFinite()) s.lo -= coefs[e];
  }
  const bool loFinite = s.loFinite();
  const bool upFinite = s.upFinite();
  if (!loFinite && !upFinite) return 0;
  if ((!loFinite && s.up < 0.0) || (!upFinite && s.lo > 0.0) || (s.up < 0.0 && s.lo > 0.0)) {
    *capacity = kKnapsackUnsatisfiable;
    return 1;
  }

  const bool upperSide = s.up >= 0.0 && (s.lo >= 0.0 || s.up <= std::fabs(s.lo));
  double cap = upperSide ? s.up : -s.lo;
  if (std::isnan(cap)) return 0;
  int32_t count = 0;
  for (int32_t e = 0; e < nnz; ++e) {
    if (workStatus[e] != kItem) continue;
    const double c = coefs[e];
    if (c == 0.0) continue;
    workWeight[e] = std::fabs(c);
    workFlag[e] = (upperSide ? c < 0.0 : c > 0.0) ? 1 : 0;
    // The item entries, in row order, overwrite statuses already read.
    workStatus[count++] = e;
  }
  // Ascending weight, equal weights in row order.
  std::stable_sort(workStatus, workStatus + count,
                   [&](int32_t a, int32_t b) { return workWeight[a] < workWeight[b]; });
  for (int32_t t = 0; t < count; ++t) {
    const int32_t e = workStatus[t];
    itemVars[t] = vars[e];
    itemWeights[t] = workWeight[e];
    itemFlags[t] = workFlag[e];
  }
  cap *= 1.0 + count * kCutsZero;
  *capacity = cap;
  *k = count;
  return 1;
}
