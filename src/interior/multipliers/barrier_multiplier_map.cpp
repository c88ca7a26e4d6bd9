// Presolved multipliers (sign of grad f + sum lambda grad c = 0) from the
// barrier multipliers (grad f - J^T lambda = 0 on the barrier rows).
#include "interior/multipliers/barrier_multiplier_map.h"

#include <algorithm>

#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"

void barrierToAppMultipliers(ZV_context *zc, const double *lambda, double *out) {
  const BarrierState *bs = zc->barrierState;
  const int32_t m = zc->pre_m;
  for (int32_t i = 0; i < m; ++i) {
    const int32_t row = bs->conRow[i];
    if (row < 0) {
      out[i] = 0.0;
    } else if (row < bs->numEqRows) {
      out[i] = -lambda[row];
    } else {
      out[i] = bs->rowUpperSide[row] == 1 ? lambda[row] : -lambda[row];
    }
  }
  double *vars = out + m;
  std::fill(vars, vars + zc->pre_n, 0.0);
  for (int32_t j = 0; j < bs->numFixed; ++j) vars[bs->fixedVar[j]] = -lambda[bs->numConRows + j];
  const int32_t rows = boundRowBegin(bs);
  for (int32_t j = 0; j < bs->numBoundRows; ++j) {
    const int32_t v = bs->boundVar[j];
    if (v >= zc->pre_n) continue;
    vars[v] += bs->boundSide[j] == 1 ? -lambda[rows + j] : lambda[rows + j];
  }
}
