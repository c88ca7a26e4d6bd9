// Pseudo-cost records: a sample of a branch is the objective change per unit
// of the branched variable's move to its new bound; a sample at an integral
// value, whose move is zero, has no slope and is not recorded. Records add
// field by field.
#include "minlp/nodes/variable_pseudo_cost_information.h"

#include <cmath>

namespace zorvan {

namespace {

constexpr int kDownBranch = 0;
constexpr int kUpBranch = 1;

// Adds (child - father) / move to sum and counts it, unless move is 0.
void add_slope(std::int32_t &count, double &sum, double father_value, double child_value, double move) {
  if (move == 0.0) return;
  count += 1;
  sum += (child_value - father_value) / move;
}

}  // namespace

void add_pseudo_cost_sample(VariablePseudoCostInformation &record, int direction, double father_value,
                            double child_value, double x) {
  if (direction == kDownBranch)
    add_slope(record.down_count, record.down_sum, father_value, child_value, std::floor(x) - x);
  if (direction == kUpBranch) add_slope(record.up_count, record.up_sum, father_value, child_value, std::ceil(x) - x);
}

void add_pseudo_cost_record(VariablePseudoCostInformation &to, const VariablePseudoCostInformation &from) {
  to.down_count += from.down_count;
  to.up_count += from.up_count;
  to.down_sum += from.down_sum;
  to.up_sum += from.up_sum;
}

}  // namespace zorvan
