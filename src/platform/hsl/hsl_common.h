// Orderings shared by the HSL stand-ins: a caller's order checked as a
// permutation, or a fill-reducing order of the lower triangle in compressed
// columns (counted from base).
#pragma once

#include <cstdint>

#include "platform/hsl/ma57_engine.h"
#include "platform/ordering/fill_ordering.h"

enum class HslOrderStatus { Ok, NotPermutation, OutOfMemory, LibraryFailure };

// position[v] := order[v] - base (0-based positions); NotPermutation when
// order is not a permutation of base .. n - 1 + base.
HslOrderStatus givenPositions(int32_t n, const int32_t *order, int base, int32_t *position);
// position := the fill-reducing order of the pattern; the identity on failure.
HslOrderStatus fillPositions(int32_t n, const int32_t *ptr, const int32_t *row, int base,
                             FillOrdering kind, int32_t *position);

// The counts of a factorisation in the information block of either solver.
template <typename Info>
void copyFactorReport(const EngineReport &rep, Info *info) {
  info->matrix_rank = static_cast<int>(rep.rank);
  info->num_neg = static_cast<int>(rep.negative);
  info->num_delay = static_cast<int>(rep.delays);
  info->num_two = static_cast<int>(rep.twoByTwo);
  info->num_perturbed = static_cast<int>(rep.perturbed);
  info->num_factor = rep.factorEntries;
  info->num_flops = rep.forecastFlops;
}

// The forecasts of an analysis of order n in the information block of either solver.
template <typename Info>
void copyAnalyseReport(const EngineReport &rep, int32_t n, Info *info) {
  info->num_flops = rep.forecastFlops;
  info->num_factor = rep.factorEntries;
  info->matrix_rank = n;
}

// Deletes the Block behind *keep, if any, and clears the pointer.
template <typename Block>
void releaseBlock(void **keep) {
  if (keep == nullptr) return;
  delete static_cast<Block *>(*keep);
  *keep = nullptr;
}
