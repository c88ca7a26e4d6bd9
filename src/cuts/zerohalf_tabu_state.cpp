// The combination of the tabu search: setting it up, choosing the starting
// row of a (re)start, and one row added or removed with the cut derived
// again from the new combination.
#include <cfloat>
#include <cstdlib>

#include "cuts/zerohalf_tabu_search.h"

namespace {

constexpr double kZeroSlack = 1e-6;      // starting rows below this slack count as equally good
constexpr uint32_t kRestartSeed = 5489;  // the generator's seed: one system, one list

// Leaves lastMove alone, so rows that moved before a restart stay recognizable when the next
// starting row is chosen. The arrays keep their size.
void clearState(ZEROHALFtabuState *state) {
  state->members = 0;
  for (int64_t i = 0; i < state->memberFlag.size(); ++i) state->memberFlag[i] = 0;
  ZEROHALFworkRowClear(&state->combined);
  ZEROHALFworkRowClear(&state->cut);
  state->slackSum = 0.0;
  state->minLossSum = 0.0;
  state->cutSize = 0;
  state->status = 0;
  state->violation = 0.0;
}

// Σ minimum loss over the columns with an odd combined coefficient, in
// column order.
double minLossSum(ZEROHALFworkRow *combined, const ZEROHALFparitySystem &system) {
  // A floating-point sum depends on the order of its terms; sorting makes equal combinations give
  // the same sum whatever moves led to them.
  ZEROHALFworkRowSort(combined);
  double sum = 0.0;
  for (int32_t k = 0; k < combined->touchedCount; ++k) {
    const int32_t j = combined->touched[k];
    // A touched column whose coefficient has returned to 0 counts as even and adds nothing.
    if (zhParity(combined->coef[j]) != 0) sum += system.minLoss[j];
  }
  return sum;
}

int64_t cutSize(const ZEROHALFworkRow &cut) {
  int64_t size = 0;
  for (int32_t k = 0; k < cut.touchedCount; ++k) size += std::llabs(cut.coef[cut.touched[k]]);
  return size;
}

}  // namespace

// Order matters: the arrays are sized before clearState walks them, and parameters and generator
// are set before the first starting row is drawn, since that step reads the iteration and the
// generator.
void ZEROHALFtabuStart(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp, ZEROHALFtabu *tabu) {
  const int32_t m = system.rows;
  ZEROHALFtabuState &state = tabu->state;
  state.memberFlag.resize(ctx, m);
  ZEROHALFworkRowInit(ctx, system.columns, &state.combined);
  ZEROHALFworkRowInit(ctx, system.columns, &state.cut);
  clearState(&state);
  tabu->lastMove.resize(ctx, m);
  for (int32_t i = 0; i < m; ++i) tabu->lastMove[i] = kZhTabuNeverMoved;
  tabu->scratch.resize(ctx, m);
  tabu->visits.bucketHead.resize(ctx, kZhVisitBuckets);
  ZEROHALFtabuClearVisits(&tabu->visits);
  tabu->parameters = ZEROHALFtabuParameters{};
  tabu->parameters.restartThreshold = m;
  // For m = 20 a restart is considered after more than 20 iterations and a shorter period after
  // more than 200.
  tabu->parameters.decreaseInterval = 10 * m;
  tabu->random.seed(kRestartSeed);
  ZEROHALFtabuChooseStart(ctx, system, ilp, tabu);
}

void ZEROHALFtabuChooseStart(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                             ZEROHALFtabu *tabu) {
  clearState(&tabu->state);
  const int32_t m = system.rows;
  int32_t count = 0;
  double bar = DBL_MAX;
  for (int32_t i = 0; i < m; ++i) {
    // Iterations count from 0 and kZhTabuNeverMoved is negative, so a value of 0 or more marks a
    // row that has already moved.
    if (tabu->lastMove[i] >= 0 || !(system.slack[i] < bar)) continue;
    if (system.slack[i] < kZeroSlack) {
      tabu->scratch[count++] = i;
      bar = kZeroSlack;
    } else {
      tabu->scratch[0] = i;
      count = 1;
      bar = system.slack[i];
    }
  }
  // One number is drawn per start, even with a single candidate. The remainder picks the index: a
  // draw of 11 among 3 candidates takes index 2. The fallback divides by m, which must be
  // positive; ZEROHALFtabuSearch returns early otherwise.
  const uint32_t draw = static_cast<uint32_t>(tabu->random());
  const int32_t row = count > 0 ? tabu->scratch[draw % static_cast<uint32_t>(count)]
                                : static_cast<int32_t>(draw % static_cast<uint32_t>(m));
  ZEROHALFtabuApplyMove(ctx, row, 1, system, ilp, tabu->parameters.iteration, &tabu->state, tabu->lastMove.data());
}

void ZEROHALFtabuApplyMove(ZV_context *ctx, int32_t row, int add, const ZEROHALFparitySystem &system,
                           const ZEROHALFilp &ilp, int32_t iteration, ZEROHALFtabuState *state, int32_t lastMove[]) {
  // Adding an L or E row gives 1 and removing it -1; for G both are reversed. A removal thus
  // cancels exactly what the addition put in.
  const int64_t sign = (add != 0) == (ilp.sense[row] != 'G') ? 1 : -1;
  state->members += add != 0 ? 1 : -1;
  state->memberFlag[row] = add != 0 ? 1 : 0;
  lastMove[row] = iteration;
  ZEROHALFworkRowAddRow(&state->combined, ilp, system, row, sign);
  // The stored slack is undivided, while the row enters divided by its gcd: slack 0.6 with gcd 3
  // contributes 0.2.
  const double share = system.slack[row] / static_cast<double>(system.gcd[row]);
  state->slackSum += add != 0 ? share : -share;
  state->minLossSum = minLossSum(&state->combined, system);
  // The cut is finished on a copy, because the next move needs the combination with its
  // coefficients not yet halved.
  ZEROHALFworkRowCopy(state->combined, &state->cut);
  double violation = 0.0;
  state->status = static_cast<int16_t>(ZEROHALFfinishCut(ctx, &state->cut, 0, system, ilp, &violation));
  state->violation = violation;
  // With status -1 the previous size stays, and ZEROHALFtabuMoveScore goes on using it as its
  // base.
  if (state->status != -1) state->cutSize = cutSize(state->cut);
}
