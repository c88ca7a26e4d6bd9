// Sequential up-lifting and one down-lifting step of a knapsack cover
// inequality. Every coefficient comes from an exact knapsack solve over the
// current members; a solve without result leaves an item out (coefficient
// 0, always valid) and makes the down-lifting give no inequality.
#include "cuts/knapsack_lifting.h"

#include <algorithm>

namespace {

constexpr double kSolverUpperBound = 1e10;  // the upper bound the solver is given
constexpr double kNoLowerBound = -1.0;      // profits are >= 0: every optimum lies above it
constexpr int32_t kRelaxed = 1;
constexpr double kNoScore = -1.0;           // the choices by largest score start below every score

// The largest total coefficient of members that fit in capacity; -1 when
// the solver gives no result (capacity <= 0 among others).
double bestMemberValue(ZV_context *zc, const KnapsackRow &row, const KnapsackInequality &q, double capacity,
                       KnapsackLiftWork &work) {
  KnapsackItem *items = work.items;
  for (int32_t t = 0; t < q.count; ++t) items[t] = KnapsackItem{q.coefs[t], row.weights[q.members[t]], -1, t};
  const double bound = knapsackProfitBound(items, q.count);
  KnapsackSeam defaults;
  KnapsackSeam &seam = work.seam != nullptr ? *work.seam : defaults;
  return static_cast<double>(
      knapsackSolveExactWith(zc, items, q.count, 0, kRelaxed, capacity, kNoLowerBound, bound, seam));
}

void append(KnapsackInequality &q, int32_t item, double coef) {
  q.members[q.count] = item;
  q.coefs[q.count] = coef;
  ++q.count;
}

}  // namespace

double knapsackProfitBound(const KnapsackItem items[], int32_t n) {
  double sum = 0.0;
  for (int32_t t = 0; t < n; ++t) sum += items[t].profit;
  return std::max(kSolverUpperBound, sum);
}

void CUTSliftUp(ZV_context *zc, const KnapsackRow &row, double capacity, int32_t excluded, const double x[],
                KnapsackInequality &q, KnapsackLiftWork &work) {
  std::fill(work.marks, work.marks + row.k, 0);
  for (int32_t t = 0; t < q.count; ++t) work.marks[q.members[t]] = 1;
  if (excluded >= 0) work.marks[excluded] = 1;
  int32_t count = 0;
  for (int32_t j = 0; j < row.k; ++j) {
    if (work.marks[j] == 0) work.candidates[count++] = j;
  }
  while (count > 0) {
    double best = kNoScore;
    int32_t bestAt = -1;
    int32_t kept = 0;
    for (int32_t c = 0; c < count; ++c) {
      const int32_t j = work.candidates[c];
      const double z = bestMemberValue(zc, row, q, capacity - row.weights[j], work);
      const double alpha = z < 0.0 ? -1.0 : q.rhs - z;
      if (!(alpha > 0.0)) continue;  // leaves for good
      work.candidates[kept] = j;
      work.alphas[kept] = alpha;
      const double score = x[row.vars[j]] * alpha;
      if (score > best) {
        best = score;
        bestAt = kept;
      }
      ++kept;
    }
    count = kept;
    if (bestAt < 0) return;
    append(q, work.candidates[bestAt], work.alphas[bestAt]);
    std::copy(work.candidates + bestAt + 1, work.candidates + count, work.candidates + bestAt);
    --count;
  }
}

int CUTSliftDown(ZV_context *zc, const KnapsackRow &row, const double x[], KnapsackInequality &q,
                 KnapsackLiftWork &work) {
  if (q.count == 0) return -1;
  double best = kNoScore;
  int32_t g = -1;
  for (int32_t t = 0; t < q.count; ++t) {
    const int32_t item = q.members[t];
    const double score = x[row.vars[item]] * row.weights[item];
    if (score > best) {
      best = score;
      g = t;
    }
  }
  if (g < 0) return 0;  // no member to fix: the up-lifted inequality stands
  const int32_t item = q.members[g];
  const double alphaG = q.coefs[g];
  std::copy(q.members + g + 1, q.members + q.count, q.members + g);
  std::copy(q.coefs + g + 1, q.coefs + q.count, q.coefs + g);
  --q.count;
  q.rhs -= alphaG;
  CUTSliftUp(zc, row, row.capacity - row.weights[item], item, x, q, work);
  const double z = bestMemberValue(zc, row, q, row.capacity, work);
  if (z < 0.0) return -1;
  const double alpha = z - q.rhs;
  if (alpha > 0.0) {
    append(q, item, alpha);
    q.rhs += alpha;
  }
  return q.count > 0 ? 0 : -1;
}
