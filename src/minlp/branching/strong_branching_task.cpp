// The strong-branching task of a node: after its evaluation tasks have run it
// turns their outcomes into the node's children (none for a node proved
// infeasible, whose bound becomes the losing infinity), and publishes the
// node as finished with the pseudo-cost samples of the evaluations. A
// machine stop leaves it without effect.
#include "minlp/branching/strong_branching_task.h"

#include <mutex>
#include <utility>

#include "context/context.h"
#include "minlp/branching/reliability_branching.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/nodes/node_result_merge.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

namespace {

constexpr double kStrongBranchingPriority = -3.0;
constexpr std::int64_t kStrongBranchingDuration = 1;
constexpr int kDownSample = 0;
constexpr int kUpSample = 1;

// A null array gives an empty vector; otherwise values must hold at least n entries.
std::vector<double> copy_of(const double *values, std::int32_t n) {
  if (values == nullptr) return {};
  return std::vector<double>(values, values + n);
}

}  // namespace

// What the task needs from solved is copied, so it does not depend on that context later. The
// bounds and the point have solved's variable count, results_ has the host's;
// reliability_branching has checked that the first is not larger.
StrongBranchingTask::StrongBranchingTask(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                         Counter cutting_plane_round, ZV_context *solved,
                                         std::vector<std::int64_t> candidates)
    : bnblib::AbstractTask(creator.get_machine()),
      ZorvanTask(creator, node, cutting_plane_round),
      candidates_(std::move(candidates)),
      lower_bounds_(copy_of(solved->app_xLoBnds, solved->app_n)),
      upper_bounds_(copy_of(solved->app_xUpBnds, solved->app_n)),
      point_(copy_of(solved->app_x, solved->app_n)),
      results_(static_cast<std::size_t>(creator.get_machine().context_->app_n)) {
  node_lists = node->list_sizes();
}

StrongBranchingTask::~StrongBranchingTask() = default;

std::int64_t StrongBranchingTask::get_duration() const { return kStrongBranchingDuration; }

std::vector<double> StrongBranchingTask::get_priority() const {
  return {static_cast<double>(get_task_info().restart_index), kStrongBranchingPriority};
}

// Evaluation tasks append their variable to this name: restart 0, a node id of 7 and round 2 give
// 0_7_2_strong_branching, and the evaluation of variable 5 is 0_7_2_strong_branching_5.
std::string StrongBranchingTask::get_name() const {
  return std::to_string(get_task_info().restart_index) + "_" + node->get_string_id() + "_" +
         std::to_string(parameters.cutting_plane_round) + "_strong_branching";
}

// Returns a JSON object without its closing brace so that callers can add fields; each caller must
// append the brace.
std::string strong_branching_event_line(const ZorvanTask &task, const bnblib::TaskDynamicData &data, const char *type) {
  return "{\"RESTART_ID\": " + std::to_string(task.get_task_info().restart_index) + ", \"SOLUTION_VALUE\": \"" +
         format_fixed(best_solution_value(static_cast<const ZorvanTask::DynamicData &>(data))) + "\", \"TYPE\": \"" +
         type + "\"";
}

std::string StrongBranchingTask::get_extra(const bnblib::TaskDynamicData &data) const {
  return strong_branching_event_line(*this, data, "STRONG_BRANCHING") + "}";
}

// Builds n records indexed by variable, not by candidate; a variable without a usable evaluation
// keeps its default record.
std::vector<VariablePseudoCostInformation> strong_branching_samples(const std::vector<std::int64_t> &candidates,
                                                                    const std::vector<double> &point,
                                                                    double relaxation_value,
                                                                    const std::vector<StrongBranchingResult> &results,
                                                                    std::size_t n) {
  std::vector<VariablePseudoCostInformation> samples(n);
  for (const std::int64_t j : candidates) {
    const auto index = static_cast<std::size_t>(j);
    if (index >= n || index >= results.size() || index >= point.size()) continue;
    const StrongBranchingResult &r = results[index];
    // A candidate gives both samples or none. Estimates must not come back as samples, and the
    // value of an infeasible or unresolved branch is filled in (plus or minus objrange, or the
    // relaxation value) rather than solved for.
    if (!r.evaluated || r.down_infeasible || r.up_infeasible || r.down_unresolved || r.up_unresolved) continue;
    add_pseudo_cost_sample(samples[index], kDownSample, relaxation_value, r.down_value, point[index]);
    add_pseudo_cost_sample(samples[index], kUpSample, relaxation_value, r.up_value, point[index]);
  }
  return samples;
}

void StrongBranchingTask::run_task() {
  MachineGlobalData &machine = get_machine();
  // The stop may have cut evaluations short and left results unevaluated, so nothing is decided,
  // added or published.
  if (machine.must_stop()) return;
  auto &data = static_cast<DynamicData &>(*machine.get_task_dynamic_data(this));
  const auto father = std::static_pointer_cast<NodeNLPBB>(node);
  // Reads the slots filled by the evaluation tasks along with the estimates stored for reliable
  // candidates, which is why the evaluations have to be predecessors of this task.
  BranchingDecisions decisions = reliability_branching_decisions(data, lower_bounds_.data(), upper_bounds_.data(),
                                                                 point_.data(), candidates_, results_);
  const std::vector<VariablePseudoCostInformation> samples = strong_branching_samples(
      candidates_, point_, father->relaxation_value, results_, static_cast<std::size_t>(machine.context_->app_n));
  Counter children = 0;
  if (decisions.empty()) {
    // No child means the node is closed. Its bound is written under the node's mutex, before
    // father is listed in bound_updates.
    const std::lock_guard<std::mutex> lock(father->mutex_);
    father->bound = worst_value(machine.context_);
  } else {
    children = add_child_node_tasks(*this, father, decisions);
  }
  const Counter position = machine.get_running_task_position(this);
  machine.update_targeted_time_stamp_data(this, [&](bnblib::AbstractTimeStampData &stamp) {
    auto &t = static_cast<TimeStampData &>(stamp);
    publish_results(data, t);
    t.bound_updates.push_back(father);
    // The node is counted here because branch_by_reliability cleared counts_as_node for the task
    // that solved it.
    t.nodes_processed += 1;
    // The node itself stops being open: two children change the count by +1, a single child by 0
    // and no child by -1.
    t.open_nodes += children - 1;
    file_pseudo_costs(samples, position, t);
  });
}

}  // namespace zorvan
