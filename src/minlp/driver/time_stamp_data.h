// The data of one time stamp of the branch-and-bound machine: every task adds
// its results to the data of the time stamp it targets, and each pass merges
// the time stamp being left into the one reached, so the data of a time stamp
// holds the totals since the start. No merge may depend on the order in
// which concurrent tasks published: increments that are summed in floating
// point are filed by the publishing task's position and added in position
// order at the pass. The machine names it MachineGlobalData::TimeStampData.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "bnblib/abstract_node.h"
#include "bnblib/time_stamp_data.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/cut_order.h"
#include "minlp/driver/cut_statistics.h"
#include "minlp/driver/heuristic_statistics.h"
#include "minlp/driver/nlp_statistics.h"
#include "minlp/nodes/variable_pseudo_cost_information.h"

namespace zorvan {

class MachineGlobalData;

constexpr Counter kNoUnprovenSearch = -2;

class TimeStampData : public bnblib::AbstractTimeStampData {
 public:
  // The initial values below; cutoff is the worst value, or mip_cutoff when
  // objrange > mip_cutoff; one zeroed pseudo-cost record per variable.
  explicit TimeStampData(MachineGlobalData &machine);

  // Objective value a node must beat (pruning and reduced-cost fixing).
  double cutoff;
  std::int32_t convexity_status = 0;  // -1 non-convexity deduced, 0 unknown, 1 convex
  bool out_of_memory = false;         // a task or sub-solve ran out of memory
  std::int32_t root_relaxation_code = 0;  // -300 or -301: the root relaxation is unbounded
  // Nodes whose bound changed; the pass carries their bounds up the tree.
  std::vector<std::shared_ptr<bnblib::AbstractNode>> bound_updates;
  std::vector<VariablePseudoCostInformation> pseudo_costs;  // one per variable
  // Pseudo-cost increments published for this time stamp, by the publishing
  // task's position; added to pseudo_costs in position order at the pass.
  std::map<Counter, std::vector<VariablePseudoCostInformation>> pseudo_cost_increments;
  CutSet cuts;              // cuts found at the root
  CutSet lazy_constraints;  // lazy constraints turned into cuts
  double lazy_constraint_time = 0.0;
  // Work budget of one time stamp: the work of the first solve of the root
  // relaxation; -1.0 until recorded.
  double largest_reported_value = -1.0;
  ZorvanNlpStatistics nlp_statistics;
  bool has_last_node_objective = false;
  double last_node_objective = 0.0;  // the relaxation value of the last node solved
  // Position of the task that set last_node_objective; the largest wins.
  Counter last_node_position = -1;
  Counter root_cut_rounds = 0;
  Counter root_round_count = 0;  // divisors of the averaged cut counters
  Counter tree_round_count = 0;
  double node_time = 0.0;  // seconds in node tasks
  double strong_branching_time = 0.0;
  Counter strong_branching_evaluations = 0;
  Counter nodes_processed = 0;
  Counter open_nodes = 0;  // tasks report increments and decrements
  Counter max_depth = 0;
  Counter restart_index = -1;  // index of the current root
  // The latest search (restart index) in which a node was closed without a
  // usable solve of its relaxation; kNoUnprovenSearch when none was.
  Counter unproven_search = kNoUnprovenSearch;
  CutStatisticsTable cut_statistics;
  HeuristicStatisticsTable heuristic_statistics;
};

}  // namespace zorvan
