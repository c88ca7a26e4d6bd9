// Pseudo-cost totals, reliability and estimates of reliability branching.
#include "minlp/branching/pseudo_cost_estimates.h"

#include <algorithm>
#include <cmath>

namespace zorvan {

namespace {

constexpr std::int32_t kReliableCount = 1;

double mean_slope(double sum, std::int32_t count) { return count > 0 ? sum / count : 0.0; }

}  // namespace

std::vector<VariablePseudoCostInformation> total_pseudo_costs(
    const std::vector<VariablePseudoCostInformation> &totals,
    const std::vector<VariablePseudoCostInformation> &increments) {
  // Sized for the longer input, so a variable that only one of the two vectors covers keeps that
  // vector's record alone.
  std::vector<VariablePseudoCostInformation> sum(std::max(totals.size(), increments.size()));
  for (std::size_t j = 0; j < totals.size(); ++j) add_pseudo_cost_record(sum[j], totals[j]);
  for (std::size_t j = 0; j < increments.size(); ++j) add_pseudo_cost_record(sum[j], increments[j]);
  return sum;
}

bool is_reliable(const VariablePseudoCostInformation &record) {
  // The smaller count decides: 5 down samples and 0 up samples give 0, so the variable is still
  // unreliable.
  return std::min(record.down_count, record.up_count) >= kReliableCount;
}

StrongBranchingResult estimated_result(const VariablePseudoCostInformation &record, double x) {
  StrongBranchingResult result;
  // The factor is the signed move of x and is never positive: at x = 2.3 a mean down slope of -10
  // gives -0.3 * -10 = 3.
  result.down_gain = (std::floor(x) - x) * mean_slope(record.down_sum, record.down_count);
  result.up_gain = (std::ceil(x) - x) * mean_slope(record.up_sum, record.up_count);
  return result;
}

}  // namespace zorvan
