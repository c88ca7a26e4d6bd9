// One move of the tabu search: every row that may move is scored from its
// own entries (an estimate of the violation per unit of cut size the move
// would give), the best move is made, and its cut listed when violated.
// Outcomes: 0 a move was made, 1 no row may move.
#include <cstdlib>

#include "cuts/zerohalf_tabu_search.h"

namespace {

constexpr double kNoScore = -1e9;        // the score of a move that cannot help
constexpr double kScoreMargin = 1e-6;    // a move must beat the best by this much to be scored in full

}  // namespace

double ZEROHALFtabuMoveScore(int32_t row, int add, double best, const ZEROHALFparitySystem &system,
                             const ZEROHALFilp &ilp, const ZEROHALFtabuState &state) {
  const int64_t g = system.gcd[row];
  const double share = system.slack[row] / static_cast<double>(g);
  const double excess = 1.0 - (add != 0 ? state.slackSum + share : state.slackSum - share);
  const double violation = 0.5 * excess;
  if (violation < best + kScoreMargin) return violation;
  const int64_t first = ilp.rowStart[row];
  const int32_t length = ilp.rowLength[row];
  bool overlaps = false;
  for (int64_t p = first; p < first + length && !overlaps; ++p) overlaps = state.combined.coef[ilp.colIndex[p]] != 0;
  if (!overlaps) return kNoScore;
  const int64_t sign = (add != 0) == (ilp.sense[row] != 'G') ? 1 : -1;
  int64_t size = state.cutSize;
  double loss = state.minLossSum;
  for (int64_t p = first; p < first + length; ++p) {
    const int32_t j = ilp.colIndex[p];
    const int64_t c = state.combined.coef[j];
    const int64_t changed = c + sign * (ilp.coef[p] / g);
    size += std::llabs(changed / 2) - std::llabs(state.cut.coef[j]);
    if (zhParity(c) != 0 && zhParity(changed) == 0) loss -= system.minLoss[j];
    if (zhParity(c) == 0 && zhParity(changed) != 0) loss += system.minLoss[j];
  }
  const double score = 0.5 * (excess - loss);
  const double divisor = size == 0 ? 1.0 : static_cast<double>(size);
  return score > 0.0 ? score / divisor : score * divisor;
}

int ZEROHALFtabuMove(ZV_context *ctx, ZEROHALFcutList *list, const ZEROHALFparitySystem &system,
                     const ZEROHALFilp &ilp, ZEROHALFtabu *tabu) {
  ZEROHALFtabuState &state = tabu->state;
  ZEROHALFtabuParameters &par = tabu->parameters;
  const int32_t m = system.rows;
  double best = kNoScore;
  int32_t bestRow = -1;
  for (int32_t r = 0; r < m; ++r) {
    if (system.rowDeleted[r] != 0 || !(tabu->lastMove[r] < par.iteration - par.period)) continue;
    const bool member = state.memberFlag[r] != 0;
    if (member ? state.members < 2 : state.members >= m - 1) continue;
    const double score = ZEROHALFtabuMoveScore(r, member ? 0 : 1, best, system, ilp, state);
    if (score > best) {
      best = score;
      bestRow = r;
    }
  }
  if (bestRow < 0) return 1;
  ZEROHALFtabuApplyMove(ctx, bestRow, state.memberFlag[bestRow] != 0 ? 0 : 1, system, ilp, par.iteration, &state,
                        tabu->lastMove.data());
  if (state.status == 1 && state.violation > kZhMinViolation) {
    int32_t count = 0;
    for (int32_t i = 0; i < m; ++i) {
      if (state.memberFlag[i] != 0) tabu->scratch[count++] = i;
    }
    ZEROHALFinsertCut(ctx, list, state.cut, state.violation, count, tabu->scratch.data());
    par.lastCut = par.iteration;
  }
  return 0;
}
