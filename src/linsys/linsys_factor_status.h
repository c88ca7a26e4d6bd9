// Outcome of a barrier-system factorisation, for the callers that must not
// use factors that are not there.
#pragma once

#include <cstdint>

enum LinsysFactorStatus : int32_t {
  // The factors are complete (possibly after regularisation, with a warning).
  LINSYS_FACTOR_USABLE = 0,
  // MA57 stopped once more negative pivots than the limit were met: negEig
  // holds the count so far; the factors are incomplete.
  LINSYS_FACTOR_STOPPED_AT_LIMIT = 1,
  // The analysis or the factorisation failed: no usable factors.
  LINSYS_FACTOR_FAILED = -1,
};
