// The active constraints to release when there are more of them than basic
// variables: a walk over the pivots of the MA57 factors of the KKT system
// in factorisation order picks the rows of active constraints that were
// left unpivoted, then those with the smallest 1x1 pivots (largest stored
// inverses), widening the threshold scan by scan. Outcome: their number.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "cuts/gomory_kkt.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "zorvan.h"

namespace {

constexpr double kFirstThreshold = DBL_EPSILON;  // 2^-52
constexpr double kLastThreshold = 1e-6;
constexpr double kThresholdGrowth = 1.1;

// One pivot of the factors: its variable (0-based KKT index), its place in
// the order of pivots (1-based) and, for a 1x1 pivot, its stored inverse.
struct Pivot {
  int64_t var;
  int64_t sequence;
  bool oneByOne;
  double inverse;
};

// Calls visit for every pivot, blocks in order (the layout of MA57BD's
// IFACT and FACT).
template <typename Visit>
void forEachPivot(const LinsysData *kkt, Visit visit) {
  const int64_t *ifact = kkt->factorInts;
  const double *fact = kkt->factorReals;
  const int64_t blocks = ifact[2];
  int64_t rec = 4, val = 1, sequence = 0;
  for (int64_t b = 0; b < blocks; ++b) {
    const int64_t ncols = std::llabs(ifact[rec - 1]), nrows = std::llabs(ifact[rec]);
    const int64_t *index = ifact + rec + 1;
    const double *tri = fact + val - 1;
    for (int64_t j = 1; j <= nrows; ++j) {
      const double diag = tri[(j - 1) * nrows - (j - 1) * (j - 2) / 2];
      visit(Pivot{std::llabs(index[j - 1]) - 1, ++sequence, index[j - 1] > 0, diag});
    }
    val += nrows * (nrows + 1) / 2 + nrows * (ncols - nrows);
    rec += ncols + 2;
  }
}

}  // namespace

int32_t CUTSkktDependentConstraints(ZV_context *ctx, const int32_t active[], int32_t d, int32_t out[]) {
  const BarrierState *bs = ctx->barrierState;
  const LinsysData *kkt = linsysOf(ctx, LINSYS_KKT);
  if (d <= 0 || kkt == nullptr || kkt->backEnd != ZV_LINSOLVER_MA57 || kkt->factorInts == nullptr ||
      kkt->factorReals == nullptr || bs->kktHoldsAug != 0 || (kkt->form != 1 && kkt->form != 2)) {
    return 0;
  }
  // KKT index numVars + r is constraint row r in the forms that keep the rows.
  WorkArray<int32_t> conOfRow(ctx, bs->numConRows);
  std::fill(conOfRow.data(), conOfRow.data() + bs->numConRows, -1);
  for (int32_t i = 0; i < ctx->pre_m; ++i) {
    if (bs->conRow[i] >= 0 && active[i] != 0) conOfRow[bs->conRow[i]] = i;
  }
  auto activeCon = [&](int64_t var) {
    const int64_t r = var - bs->numVars;
    return r >= 0 && r < bs->numConRows ? conOfRow[r] : -1;
  };
  WorkArray<int32_t> picked(ctx, ctx->pre_m);
  std::fill(picked.data(), picked.data() + ctx->pre_m, 0);
  int32_t found = 0;
  double threshold = kFirstThreshold;
  for (;;) {
    double largest = 0.0;
    forEachPivot(kkt, [&](const Pivot &p) {
      const int32_t con = activeCon(p.var);
      if (con < 0 || picked[con] != 0) return;
      const double inverse = std::fabs(p.inverse);
      if (p.sequence > kkt->ma57Pivots || (p.oneByOne && inverse * threshold > 1.0)) {
        picked[con] = 1;
        ++found;
      } else if (p.oneByOne) {
        largest = std::max(largest, inverse);
      }
    });
    if (found >= d || !(largest > 0.0)) break;
    const double next = kThresholdGrowth / largest;
    if (next >= kLastThreshold || std::fabs(next - threshold) <= DBL_EPSILON) break;
    threshold = next;
  }
  int32_t count = 0;
  for (int32_t i = 0; i < ctx->pre_m && count < d; ++i) {
    if (picked[i] != 0) out[count++] = i;
  }
  return count;
}
