// How the MPS writer states each constraint's bounds: its ROWS type, its
// right-hand side and its range, chosen so that the reader's range rule
// gives the bounds back exactly where the two bounds allow it.
#pragma once

#include <cstdint>

#include "io/mps_buffer.h"

struct MpsRowPlan {
  char type;     // 'E', 'L' or 'G'
  double rhs;
  bool ranged;   // a RANGES entry is written
  double range;
};

// The plan for bounds l <= row + k <= u (k the constraint's constant term).
MpsRowPlan mpsPlanRow(double l, double u, double k);

// The plans of all constraints of a context.
class MpsRowPlans {
 public:
  MpsRowPlans(ZV_context *zc, int32_t m);
  const MpsRowPlan &operator[](int32_t i) const { return plans_[i]; }

 private:
  MpsBuffer<MpsRowPlan> plans_;
};
