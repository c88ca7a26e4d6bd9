// Walks the inequality multipliers of the barrier rows with their slacks:
// inequality rows first, then the bound rows.
#pragma once

#include <cstdint>

#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"

// fn(row, slackIndex) for each inequality row and each bound row.
template <typename Fn>
void forEachIneqPair(const BarrierState *bs, Fn fn) {
  const int32_t ineqRow = bs->numEqRows, ineqSlack = ineqSlackBegin(bs);
  for (int32_t i = 0; i < bs->numIneqRows; ++i) fn(ineqRow + i, ineqSlack + i);
  const int32_t boundRow = bs->numConRows + bs->numFixed, boundSlack = boundSlackBegin(bs);
  for (int32_t j = 0; j < bs->numBoundRows; ++j) fn(boundRow + j, boundSlack + j);
}
