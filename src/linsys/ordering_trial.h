// Shared pieces of the platform back ends that take 32-bit row pointers and
// analyse two orderings under ordering best.
#pragma once

#include <cstdint>

#include "linsys/linsys_data.h"

// Index (0 or 1) of the ordering trial to keep: the first, unless it failed
// or the second succeeded with a smaller forecast.
inline int chosenOrderingTrial(bool firstFails, bool secondFails, bool firstCheaper) {
  return !firstFails && (secondFails || firstCheaper) ? 0 : 1;
}

// Copies the row pointers into the 32-bit array the back ends read.
inline void narrowRowStarts(LinsysData *sys) {
  for (int32_t i = 0; i <= sys->dim; ++i) sys->rowStart32[i] = static_cast<int32_t>(sys->rowStart[i]);
}
