// Small pieces shared by the KKT and AUG value assembly.
#pragma once

#include <algorithm>
#include <cstdint>

#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"

// Weight of a row eliminated with a zero or negative term.
constexpr double kEliminatedWeightCap = 1e20;

// A bound of the presolved variables whose variable must stay within its bounds.
inline bool boundHonoured(const ZV_context *zc, int32_t k) {
  const BarrierState *bs = zc->barrierState;
  return k < zc->pre_nFiniteBnds && zc->pre_xHonorBnds != nullptr && zc->pre_xHonorBnds[bs->boundVar[k]] == 1;
}

// 1/v, or the cap when v is not positive.
inline double eliminatedWeight(double v) { return v > 0.0 ? 1.0 / v : kEliminatedWeightCap; }

// Places values row by row through the fill counters of a system.
struct RowWriter {
  LinsysData *sys;
  void start() { std::fill(sys->rowFill, sys->rowFill + sys->dim, 0); }
  int64_t place(int32_t row, double value) {
    const int64_t p = sys->rowStart[row] - 1 + sys->rowFill[row]++;
    sys->values[p] = value;
    return p;
  }
};

// Index of the first slack entry in the barrier Jacobian.
inline int64_t slackEntriesBegin(const BarrierState *bs) { return bs->jacNnz - bs->numSlacks - bs->cones.coneDim; }
