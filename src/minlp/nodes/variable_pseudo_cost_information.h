// The pseudo-cost samples of one variable: signed slopes (child objective -
// father objective) / (new bound - father value) of its down and up branches.
#pragma once

#include <cstdint>

namespace zorvan {

struct VariablePseudoCostInformation {
  std::int32_t down_count = 0;
  std::int32_t up_count = 0;
  double down_sum = 0.0;
  double up_sum = 0.0;
};

// Direction 0 adds a down sample (z_child - z_father) / (floor(x) - x), 1 an
// up sample over (ceil(x) - x); any other direction, and an integral x
// (a move of zero), changes nothing.
void add_pseudo_cost_sample(VariablePseudoCostInformation &record, int direction, double father_value,
                            double child_value, double x);
// Adds both counts and both sums of from to to.
void add_pseudo_cost_record(VariablePseudoCostInformation &to, const VariablePseudoCostInformation &from);

}  // namespace zorvan
