// The root's cover rows of one knapsack: the extended cover (at most n of
// all items, n the most that fit) and dependent set covers (at most n - 1 of
// the items from s on, once no n of them fit). Outcome: the rows stored, or
// none when every item fits or the extended cover is implied by the row.
#include <cmath>
#include <cstdarg>

#include "cuts/cut_handover.h"
#include "cuts/knapsack_cover.h"
#include "cuts/row_helpers.h"

namespace {

// Stores sum over items first..k-1 of y_t <= limit, y_t = x or 1 - x; the
// row's nonzero count.
int32_t storeCardinalityRow(ZV_context *ctx, const int32_t vars[], const int32_t flags[], int32_t first, int32_t k,
                            int32_t limit, int32_t colWork[], double coefWork[], MINLPlincons *store) {
  int32_t complemented = 0;
  const int32_t nnz = k - first;
  for (int32_t t = first; t < k; ++t) {
    colWork[t - first] = vars[t];
    coefWork[t - first] = flags[t] == 1 ? -1.0 : 1.0;
    complemented += flags[t] == 1 ? 1 : 0;
  }
  CUTSaddRowToLincons(ctx, store, CUTS_FAMILY_KNAPSACK, nnz, 0, colWork, limit - complemented, coefWork);
  return nnz;
}

// Whether n items of weight at least w0 exceed b only by the rounding of b:
// then at most n of them is implied by the knapsack row itself.
bool extendedCoverImplied(int32_t n, int32_t k, double w0, double b) {
  const double ratio = b / w0;
  return n == std::floor(ratio) && ratio - n <= k * kCutsZero * ratio;
}

}  // namespace

void knapsackDebugLine(int32_t printFlag, FILE *file, const char *format, ...) {
  if (printFlag != 1 || file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
}

void CUTSaddCoverRows(ZV_context *ctx, int32_t k, const double weights[], const int32_t vars[], const int32_t flags[],
                      int32_t printFlag, double capacity, FILE *debugFile, int32_t colWork[], double coefWork[],
                      MINLPlincons *store) {
  const double b = capacity;
  int32_t n = 0;
  for (double sum = 0.0; n < k && sum + weights[n] <= b; ++n) sum += weights[n];
  if (n == k || extendedCoverImplied(n, k, weights[0], b)) {
    knapsackDebugLine(printFlag, debugFile, "  -- No useful knapsack cuts exist.\n");
    return;
  }
  storeCardinalityRow(ctx, vars, flags, 0, k, n, colWork, coefWork, store);
  knapsackDebugLine(printFlag, debugFile, "  -- Added an extended dependent set cover inequality. NumNnz = %i\n", k);

  int32_t added = 0;
  int32_t addedNnz = 0;
  auto store1 = [&](int32_t first, int32_t limit) {
    addedNnz += storeCardinalityRow(ctx, vars, flags, first, k, limit, colWork, coefWork, store);
    ++added;
  };
  int32_t pending = -1;  // start index of the row formed last and not stored yet
  int32_t pendingLimit = 0;
  for (int32_t s = 1; n > 1; ++s) {
    // Do n items from s on fit?
    int32_t summed = 0;
    double sum = 0.0;
    bool exceeded = false;
    for (int32_t j = s; summed < n && j < k; ++j, ++summed) {
      sum += weights[j];
      if (sum > b) {
        exceeded = true;
        break;
      }
    }
    if (!exceeded) {
      if (summed == n) continue;
      break;  // the items ran out
    }
    // No n items from s on fit: at most n - 1 of them. A pending row from
    // s - 1 is implied by this one.
    --n;
    if (pending >= 0 && pending != s - 1) store1(pending, pendingLimit);
    pending = s;
    pendingLimit = n;
    if (n <= 1) break;
  }
  if (pending >= 0) store1(pending, pendingLimit);
  knapsackDebugLine(printFlag, debugFile, "  -- Added another %d dependent set covers. NumNnz = %i\n", added, addedNnz);
}
