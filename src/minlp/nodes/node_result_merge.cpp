// What a node pass hands to its targeted time stamp: convexity and memory
// flags, node counts, the restart request, depth, the node for the bound
// walk, pseudo-cost samples, the effort unit, cuts, the last node objective,
// solutions and statistics, and the node totals.
#include "minlp/nodes/node_result_merge.h"

#include <algorithm>

#include "minlp/driver/heuristic_statistics.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

namespace {

constexpr std::int32_t kNonConvex = -1;
constexpr Counter kRestartIndex = 1;

// Adds instead of assigning, because several passes can target the same time stamp.
void add_node_totals(const NodeTaskDynamicData &data, TimeStampData &t) {
  t.root_cut_rounds += data.root_cut_passes;
  t.root_round_count += data.relaxations_at_root;
  t.tree_round_count += data.relaxations;
  t.node_time += data.relaxation_seconds;
  HeuristicStatistics &rounding = t.heuristic_statistics[HEURISTIC_ROUNDING];
  rounding.calls += data.rounding_nlp_solves;
  rounding.successes += data.rounding_successes;
  rounding.time += data.rounding_time;
  add_cut_statistics(data.cut_statistics, t.cut_statistics);
}

}  // namespace

void file_pseudo_costs(const std::vector<VariablePseudoCostInformation> &samples, Counter position,
                       TimeStampData &t) {
  if (samples.empty()) return;
  // Records are matched by index, which is the variable's index. The filed list grows to the
  // longer length first, so 5 samples on an empty entry make 5 default records and then add to
  // them.
  std::vector<VariablePseudoCostInformation> &filed = t.pseudo_cost_increments[position];
  if (filed.size() < samples.size()) filed.resize(samples.size());
  for (std::size_t j = 0; j < samples.size(); ++j) add_pseudo_cost_record(filed[j], samples[j]);
}

void merge_node_results(NodeTaskDynamicData &data, const std::shared_ptr<NodeNLPBB> &node, Counter position,
                        TimeStampData &t) {
  // Only an undecided status, 0, can turn non-convex here; a status already set stays. The flags
  // below are likewise only raised, so a later pass without them erases nothing.
  if (t.convexity_status == 0 && data.convexity_flag == kNonConvex) t.convexity_status = kNonConvex;
  if (data.out_of_memory) t.out_of_memory = true;
  if (data.root_relaxation_code != 0) t.root_relaxation_code = data.root_relaxation_code;
  // The net change in open nodes: 2 created tasks give +1, a lone multistart retry 0, a pruned
  // node without retry -1. A pass cut short by a stop does not count its node, which therefore
  // stays open.
  t.open_nodes += data.created_tasks - (data.counts_as_node ? 1 : 0);
  if (data.counts_as_node) t.nodes_processed += 1;
  if (data.restart_requested) t.restart_index = kRestartIndex;
  if (data.closed_without_proof)
    t.unproven_search = std::max(t.unproven_search, data.task->get_task_info().restart_index);
  t.max_depth = std::max(t.max_depth, node->depth);
  t.bound_updates.push_back(node);
  file_pseudo_costs(data.pseudo_cost_increments, position, t);
  // root_effort is -1.0 until measured, so the maximum keeps an earlier measurement.
  t.largest_reported_value = std::max(t.largest_reported_value, data.root_effort);
  t.cuts.insert(data.new_global_cuts.begin(), data.new_global_cuts.end());
  t.lazy_constraints.insert(data.callback_cuts.begin(), data.callback_cuts.end());
  t.lazy_constraint_time += data.callback_seconds;
  t.has_last_node_objective = true;
  // The highest position wins whatever the merge order: after position 5, a merge from position 3
  // leaves the objective alone.
  if (position > t.last_node_position) {
    t.last_node_position = position;
    t.last_node_objective = node->relaxation_value;
  }
  ZorvanTask::publish_results(data, t);
  add_node_totals(data, t);
}

// Fields of data must be final before this call, as run_task does when it clears counts_as_node
// first. The position is looked up before the update that runs the merge under the machine lock.
void NodeTask::finish(NodeTaskDynamicData &data) {
  MachineGlobalData &machine = get_machine();
  const Counter position = machine.get_running_task_position(this);
  const std::shared_ptr<NodeNLPBB> n = get_node_shared();
  machine.update_targeted_time_stamp_data(this, [&](bnblib::AbstractTimeStampData &t) {
    merge_node_results(data, n, position, static_cast<TimeStampData &>(t));
  });
}

}  // namespace zorvan
