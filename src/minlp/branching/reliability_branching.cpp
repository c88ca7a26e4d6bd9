// Reliability branching of a solved node: the candidate filters (priority,
// inside bounds, fractionality, binaries), the sort by fractionality, the
// mip_strong_candlim walk, and either the decisions from the pseudo-cost
// estimates or one strong-branching evaluation task per unreliable candidate
// with the strong-branching task that branches once they have run.
#include "minlp/branching/reliability_branching.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/branching/pseudo_cost_estimates.h"
#include "minlp/branching/strong_branching_task.h"
#include "minlp/branching/variable_branching.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/nodes/node_helpers.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/node_task_dynamic_data.h"

namespace zorvan {

namespace {

// Candidates at most this fractional are dropped when a more fractional one exists.
constexpr double kLowFractionality = 0.001;

using Candidates = std::vector<std::int64_t>;

// Keeps the candidates for which keep holds when at least one does.
template <typename Keep>
void keep_if_any(Candidates &list, Keep keep) {
  // When no candidate passes, the filter is skipped as a whole, so a list that was not empty never
  // becomes empty here. An empty list also returns at this point.
  if (std::none_of(list.begin(), list.end(), keep)) return;
  list.erase(std::remove_if(list.begin(), list.end(), [&](std::int64_t j) { return !keep(j); }), list.end());
}

void require_candidates(const Candidates &list, const char *message) {
  if (list.empty()) throw std::logic_error(message);
}

}  // namespace

// The filters run in sequence, each on the survivors of the one before, so an earlier filter
// outranks a later one and all of them outrank the sort.
std::vector<std::int64_t> reliability_candidates(ZV_context *zc) {
  Candidates list;
  for (std::int32_t j = 0; j < zc->app_n; ++j)
    if (is_branching_candidate(zc, j)) list.push_back(j);
  require_candidates(list, "No candidates found to reliability branching.");
  if (zc->mipPrioritiesSet > 0 && zc->app_xPriorities != nullptr) {
    // The top priority is taken over the remaining candidates, not over all variables: candidates
    // with priorities 5, 2 and 5 leave the two with 5.
    std::int32_t top = std::numeric_limits<std::int32_t>::min();
    for (const std::int64_t j : list) top = std::max(top, zc->app_xPriorities[j]);
    keep_if_any(list, [&](std::int64_t j) { return zc->app_xPriorities[j] == top; });
  }
  require_candidates(list, "No candidates after removing low priority candidates.");
  keep_if_any(list,
              [&](std::int64_t j) { return zc->app_xLoBnds[j] < zc->app_x[j] && zc->app_x[j] < zc->app_xUpBnds[j]; });
  require_candidates(list, "No candidates after removing outside bounds candidates.");
  const auto frac = [&](std::int64_t j) { return fractionality(zc, static_cast<std::int32_t>(j)); };
  // With fractionalities 0.2 and 0.0005 the second goes; when none is above the threshold, all of
  // them stay.
  keep_if_any(list, [&](std::int64_t j) { return frac(j) > kLowFractionality; });
  require_candidates(list, "No candidates after removing low fractionality candidates.");
  // One binary is enough to drop every candidate of another type, even a more fractional one,
  // because the sort comes later.
  keep_if_any(list, [&](std::int64_t j) { return zc->app_xType[j] == ZVL_VARTYPE_BINARY; });
  require_candidates(list, "No candidates after removing integer candidates.");
  // Stable, so that equal fractionalities stay in index order and runs repeat.
  std::stable_sort(list.begin(), list.end(), [&](std::int64_t a, std::int64_t b) { return frac(a) > frac(b); });
  return list;
}

std::vector<ReliabilityCandidate> limit_candidates(const std::vector<std::int64_t> &sorted,
                                                   const std::vector<VariablePseudoCostInformation> &totals,
                                                   std::int64_t limit) {
  std::vector<ReliabilityCandidate> kept;
  for (const std::int64_t j : sorted) {
    const bool reliable =
        static_cast<std::size_t>(j) < totals.size() && is_reliable(totals[static_cast<std::size_t>(j)]);
    // Reliable candidates are kept regardless of the limit but count towards it. With limit 2 and
    // the order unreliable a, reliable b, unreliable c, reliable d, the walk keeps a, b and d, and
    // only a is marked strong.
    if (reliable) {
      kept.push_back({j, false});
    } else if (static_cast<std::int64_t>(kept.size()) < limit) {
      kept.push_back({j, true});
    }
  }
  // A limit of 0 with nothing reliable: branch on the estimates alone.
  if (kept.empty())
    for (const std::int64_t j : sorted) kept.push_back({j, false});
  return kept;
}

std::pair<BranchingDecisions, StrongBranchingTasks> reliability_branching(NodeTaskDynamicData &data, ZV_context *zc) {
  auto &task = static_cast<NodeTask &>(*data.task);
  ZV_context *host = task.get_machine().context_;
  // The results are sized by the host's variable count and indexed by variables of zc, so zc must
  // not have more variables.
  if (zc->app_n > host->app_n)
    throw std::logic_error("The sub-problem of node '" + task.get_name() + "' has more variables than the model.");
  const auto &stamp = static_cast<const TimeStampData &>(*data.time_stamp_data);
  const std::vector<VariablePseudoCostInformation> totals =
      total_pseudo_costs(stamp.pseudo_costs, data.pseudo_cost_increments);
  const std::vector<ReliabilityCandidate> kept =
      limit_candidates(reliability_candidates(zc), totals, host->options.mip_strong_candlim);
  const auto estimate = [&](std::int64_t j) {
    const auto index = static_cast<std::size_t>(j);
    // The totals may be shorter than the model; a variable beyond their end is estimated from a
    // default record.
    return estimated_result(index < totals.size() ? totals[index] : VariablePseudoCostInformation{}, zc->app_x[j]);
  };
  // The order of kept carries over. The decisions keep the first of equal scores, so the more
  // fractional candidate wins a tie.
  std::vector<std::int64_t> variables;
  for (const ReliabilityCandidate &c : kept) variables.push_back(c.variable);

  std::pair<BranchingDecisions, StrongBranchingTasks> out;
  const bool strong = std::any_of(kept.begin(), kept.end(), [](const ReliabilityCandidate &c) { return c.strong; });
  if (!strong) {
    // Indexed by variable, not by position in kept; the entries of other variables stay at their
    // defaults and are not looked up.
    std::vector<StrongBranchingResult> results(static_cast<std::size_t>(host->app_n));
    for (const std::int64_t j : variables) results[static_cast<std::size_t>(j)] = estimate(j);
    const std::vector<double> point(zc->app_x, zc->app_x + zc->app_n);
    out.first =
        reliability_branching_decisions(data, zc->app_xLoBnds, zc->app_xUpBnds, point.data(), variables, results);
    // None of these results is marked evaluated, so no infeasibility can be proved here; an empty
    // list can only come from the final variable branching, and it closes the node.
    if (out.first.empty()) {
      NodeNLPBB &node = *task.get_node_shared();
      const std::lock_guard<std::mutex> lock(node.mutex_);
      node.bound = worst_value(host);
    }
    return out;
  }
  // Built before the evaluation tasks, which keep a pointer to it and write into its results_. It
  // copies the bounds and the point out of zc.
  auto branching = std::make_unique<StrongBranchingTask>(task, task.get_node_shared(),
                                                         task.parameters.cutting_plane_round, zc, variables);
  for (const ReliabilityCandidate &c : kept) {
    if (!c.strong) {
      // A reliable candidate needs no task: its estimate is stored in advance and competes with
      // the evaluated gains.
      branching->results_[static_cast<std::size_t>(c.variable)] = estimate(c.variable);
      continue;
    }
    auto evaluation = std::make_unique<StrongBranchingEvaluationTask>(
        task, task.get_node_shared(), task.parameters.cutting_plane_round, c.variable, *branching);
    make_predecessor(*branching, *evaluation);
    out.second.push_back(std::move(evaluation));
  }
  // Moving the unique_ptr leaves the task object where it is, so the pointers held by the
  // evaluations stay valid. It goes last because branch_by_reliability adds the tasks in this
  // order.
  out.second.push_back(std::move(branching));
  return out;
}

BranchingDecisions branch_by_reliability(NodeTaskDynamicData &data, ZV_context *zc) {
  std::pair<BranchingDecisions, StrongBranchingTasks> step = reliability_branching(data, zc);
  if (!step.second.empty()) {
    // StrongBranchingTask::run_task adds this node to nodes_processed when it finishes, so
    // counting it here too would count it twice.
    data.counts_as_node = false;
    for (std::unique_ptr<ZorvanTask> &task : step.second) data.task->add_task(std::move(task));
  }
  return std::move(step.first);
}

// The successor comes first in the argument list. reliability_branching sets each link before
// branch_by_reliability adds the tasks.
void make_predecessor(bnblib::AbstractTask &successor, bnblib::AbstractTask &predecessor) {
  successor.add_predecessor(predecessor);
}

}  // namespace zorvan
