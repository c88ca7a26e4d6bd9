// The branching decisions of reliability branching from the candidates'
// strong-branching outcomes or estimates: no child for a node proved
// infeasible, one child carrying the bounds deduced from infeasible sides,
// else two children on the best-scoring candidate (the first of equal
// scores, i.e. the more fractional).
#include <cmath>
#include <memory>
#include <stdexcept>

#include "context/context.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/branching/reliability_branching.h"
#include "minlp/branching/variable_branching.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"

namespace zorvan {

namespace {

constexpr double kWorseGainWeight = 0.9;
constexpr double kBetterGainWeight = 0.1;
constexpr double kDeductionPriority = 0.0;
constexpr std::int32_t kOutsubYes = 1;

double score(const StrongBranchingResult &r, bool minimising) {
  const double low = std::min(r.down_gain, r.up_gain), high = std::max(r.down_gain, r.up_gain);
  return minimising ? kWorseGainWeight * low + kBetterGainWeight * high
                    : kWorseGainWeight * high + kBetterGainWeight * low;
}

// Called only when both sides are infeasible; such branches leave their gain at 0, so dscore and
// uscore print 0.
void log_infeasible_node(ZorvanTask::DynamicData &data, std::int64_t j, const StrongBranchingResult &r) {
  ZorvanTask::open_debug_log(data);
  data.debug_log << "Infeasible node from strong branching on"
                 << " j " << j << " dinfeas " << r.down_infeasible << " dscore " << r.down_gain << " uinfeas "
                 << r.up_infeasible << " uscore " << r.up_gain << '\n';
}

const StrongBranchingResult &result_of(const std::vector<StrongBranchingResult> &results, std::int64_t j) {
  // The sign is tested first, since the cast would turn a negative index into a huge unsigned one.
  if (j < 0 || static_cast<std::size_t>(j) >= results.size())
    throw std::out_of_range("Candidate '" + std::to_string(j) + "' has no strong-branching result.");
  return results[static_cast<std::size_t>(j)];
}

}  // namespace

BranchingDecisions reliability_branching_decisions(ZorvanTask::DynamicData &data, const double *lower_bounds,
                                                   const double *upper_bounds, const double *point,
                                                   const std::vector<std::int64_t> &candidates,
                                                   const std::vector<StrongBranchingResult> &results) {
  if (candidates.empty()) throw std::logic_error("No candidates given to reliability branching.");
  const ZV_context *host = data.task->get_machine().context_;
  // This pass covers all candidates before any deduction is made: one candidate without a feasible
  // side closes the node, whatever the others would allow.
  for (const std::int64_t j : candidates) {
    const StrongBranchingResult &r = result_of(results, j);
    if (r.evaluated && r.down_infeasible && r.up_infeasible) {
      if (host->options.mip_outsub == kOutsubYes) log_infeasible_node(data, j, r);
      return {};
    }
  }
  std::vector<BranchingDecisionVariable> deduced;
  for (const std::int64_t j : candidates) {
    const StrongBranchingResult &r = result_of(results, j);
    if (!r.evaluated) continue;
    const double x = point[j];
    // An infeasible down side leaves only the up side: with x = 2.3 and bounds [0, 5] the child
    // gets [3, 5], while an infeasible up side gives [0, 2]. After the first pass at most one of
    // the two applies to a candidate.
    if (r.down_infeasible) deduced.emplace_back(j, x, std::ceil(x), upper_bounds[j], kDeductionPriority);
    if (r.up_infeasible) deduced.emplace_back(j, x, lower_bounds[j], std::floor(x), kDeductionPriority);
  }
  // Each deduction holds in the whole node, so they all go together into one child and no score is
  // needed.
  if (!deduced.empty()) {
    BranchingDecisions one;
    one.push_back(std::make_unique<BranchingDecisionVariables>(std::move(deduced), kDeductionPriority));
    return one;
  }
  std::int64_t best = candidates.front();
  if (candidates.size() > 1) {
    const bool minimising = minimises(host);
    double best_score = score(result_of(results, best), minimising);
    for (const std::int64_t j : candidates) {
      const double s = score(result_of(results, j), minimising);
      // The strict comparison keeps the earliest of equal scores, and it also makes the second
      // visit to the front candidate harmless.
      if (minimising ? s > best_score : s < best_score) {
        best = j;
        best_score = s;
      }
    }
  }
  return make_variable_branching_decisions(best, lower_bounds[best], upper_bounds[best], point[best]);
}

}  // namespace zorvan
