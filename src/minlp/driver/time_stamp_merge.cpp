// The pass from one time stamp to the next: the cutoff, the convexity and
// out-of-memory flags, the bound walk of the reached time stamp's updated
// nodes, then every other field of the time stamp being left carried into the
// one reached. Floating-point increments published for the reached time
// stamp are added in the publishers' position order, so the totals do not
// depend on which task published first.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "context/context.h"
#include "minlp/driver/bound_propagation.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {

namespace {

void add_pseudo_costs(const ZV_context *zc, const std::vector<VariablePseudoCostInformation> &from,
                      std::vector<VariablePseudoCostInformation> &to) {
  const std::size_t count = std::min(from.size(), to.size());
  for (std::size_t j = 0; j < count; ++j) {
    if (zc->app_xType == nullptr || !is_integer_type(zc->app_xType[j])) continue;
    add_pseudo_cost_record(to[j], from[j]);
  }
}

void add_heuristic_statistics(const HeuristicStatistics &from, HeuristicStatistics &to) {
  to.time += from.time;
  to.calls += from.calls;
  to.successes += from.successes;
}

// The union of two cut sets into `to`, whose own cuts stay when equal ones
// come from `from`. Into an empty set it is a copy of the tree, which needs
// no comparisons: the root's cuts pass on at every time stamp.
void add_cuts(const CutSet &from, CutSet &to) {
  if (to.empty()) {
    to = from;
  } else {
    to.insert(from.begin(), from.end());
  }
}

// Everything after the bound walk, by each member's rule.
void carry_forward(const ZV_context *zc, const TimeStampData &cur, TimeStampData &next) {
  add_pseudo_costs(zc, cur.pseudo_costs, next.pseudo_costs);
  for (const auto &increment : next.pseudo_cost_increments) add_pseudo_costs(zc, increment.second, next.pseudo_costs);
  next.pseudo_cost_increments.clear();
  add_cuts(cur.cuts, next.cuts);
  add_cuts(cur.lazy_constraints, next.lazy_constraints);
  next.largest_reported_value = std::max(next.largest_reported_value, cur.largest_reported_value);
  next.nlp_statistics.add(cur.nlp_statistics);
  if (!next.has_last_node_objective) next.last_node_objective = cur.last_node_objective;
  using T = TimeStampData;
  for (Counter T::*count : {&T::root_cut_rounds, &T::root_round_count, &T::tree_round_count,
                            &T::strong_branching_evaluations, &T::nodes_processed, &T::open_nodes})
    next.*count += cur.*count;
  for (double T::*time : {&T::lazy_constraint_time, &T::node_time, &T::strong_branching_time})
    next.*time += cur.*time;
  next.max_depth = std::max(next.max_depth, cur.max_depth);
  next.restart_index = std::max(next.restart_index, cur.restart_index);
  next.unproven_search = std::max(next.unproven_search, cur.unproven_search);
  add_cut_statistics(cur.cut_statistics, next.cut_statistics);
  for (std::size_t k = 0; k < cur.heuristic_statistics.size(); ++k)
    add_heuristic_statistics(cur.heuristic_statistics[k], next.heuristic_statistics[k]);
}

}  // namespace

void MachineGlobalData::process_time_stamp() {
  auto &cur = static_cast<TimeStampData &>(get_current_time_stamp_data());
  auto &next = static_cast<TimeStampData &>(get_next_time_stamp_data());
  update_cutoff(cur, next);
  if (next.convexity_status == 0) next.convexity_status = cur.convexity_status;
  next.out_of_memory = next.out_of_memory || cur.out_of_memory;
  if (next.root_relaxation_code == 0) next.root_relaxation_code = cur.root_relaxation_code;
  for (const std::shared_ptr<bnblib::AbstractNode> &node : next.bound_updates) propagate_bound(context_, node);
  next.bound_updates.clear();  // walked once; the nodes need not stay alive for it
  carry_forward(context_, cur, next);
}

}  // namespace zorvan
