// Positions of the regions of KEEP after the MA57 analysis (1-based, for an
// order-n matrix with ne entries).
#pragma once

#include <cstdint>

#include "ldlt/ma57_controls.h"

struct Ma57KeepLayout {
  int64_t n;
  int64_t ne;
  int64_t nstepsPos() const { return n + 1; }
  int64_t expnePos() const { return n + 2; }
  // HOLD(k) = KEEP(holdPos() + k - 1).
  int64_t holdPos() const { return n + 3; }
  int64_t lrowPos() const { return n + 43; }
  int64_t nodePos() const { return 2 * n + 43; }
  int64_t nstkPos() const { return 3 * n + 43; }
  int64_t mapPos() const { return 4 * n + 43; }
  int64_t colPos() const { return 4 * n + 43 + (n > ne ? n : ne); }
};
