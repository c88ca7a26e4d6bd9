// Small pieces shared by the KKT and AUG value assembly.
#pragma once

#include <algorithm>
#include <cstdint>

#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"

// Weight of a row eliminated with a zero or negative term.
constexpr double kEliminatedWeightCap = 1e20;

// A bound row that must hold at every iterate: a finite bound of a presolved
// variable marked to honour its bounds, or, while the constraint penalty is
// active, a bound of a penalty relaxation variable.
inline bool boundHonoured(const ZV_context *zc, int32_t k) {
  const BarrierState *bs = zc->barrierState;
  const int32_t finite = zc->pre_nFiniteBnds;
  if (k < finite) return bs->varHonorBounds != nullptr && bs->varHonorBounds[bs->boundVar[k]] == 1;
  return bs->penaltyActive != 0 && k < finite + bs->numPenaltyVars;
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
