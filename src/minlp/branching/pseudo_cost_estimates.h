// Pseudo-cost estimates of a branching candidate: the records a node task
// sees (the start time stamp's totals plus its own samples), reliability and
// the expected objective change of each child.
#pragma once

#include <cstdint>
#include <vector>

#include "minlp/branching/strong_branching_result.h"
#include "minlp/nodes/variable_pseudo_cost_information.h"

namespace zorvan {

// Field-by-field sums of totals and increments (either may be shorter).
std::vector<VariablePseudoCostInformation> total_pseudo_costs(
    const std::vector<VariablePseudoCostInformation> &totals,
    const std::vector<VariablePseudoCostInformation> &increments);
// At least one sample in each direction.
bool is_reliable(const VariablePseudoCostInformation &record);
// An unevaluated result whose gains are the estimates at x:
// (floor(x) - x) * mean down sample and (ceil(x) - x) * mean up sample; a
// direction without samples estimates 0.
StrongBranchingResult estimated_result(const VariablePseudoCostInformation &record, double x);

}  // namespace zorvan
