// Reliability branching (rule "pseudocost"): the candidates of a solved node
// are filtered and sorted by fractionality; reliable candidates are scored
// by their pseudo-costs, unreliable ones are first evaluated by strong
// branching in tasks of their own, whose strong-branching task then asks
// reliability_branching_decisions for the node's children.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "minlp/branching/branching_decision.h"
#include "minlp/branching/strong_branching_result.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/variable_pseudo_cost_information.h"
#include "zorvan.h"

namespace zorvan {

class NodeTaskDynamicData;

struct ReliabilityCandidate {
  std::int64_t variable;
  bool strong;  // unreliable: evaluated by strong branching
};

using StrongBranchingTasks = std::vector<std::unique_ptr<ZorvanTask>>;

// The candidates of zc after the priority, inside-bounds, fractionality and
// binary filters, by decreasing fractionality (equal values in index
// order). A filter leaving nothing is a logic error naming it.
std::vector<std::int64_t> reliability_candidates(ZV_context *zc);
// The walk over the sorted candidates: reliable ones (by totals) always
// stay, unreliable ones stay marked while fewer than limit were kept. When
// that keeps nothing (limit 0, nothing reliable) every candidate stays
// unmarked, so that the estimates (0 without samples) choose the most
// fractional.
std::vector<ReliabilityCandidate> limit_candidates(const std::vector<std::int64_t> &sorted,
                                                   const std::vector<VariablePseudoCostInformation> &totals,
                                                   std::int64_t limit);

// The decisions of the node (data's task runs on it) and, when candidates
// need strong branching, the evaluation tasks followed by the
// strong-branching task that waits for them (then no decision). A closed
// node (no decision, no task) has its bound set to the losing infinity.
std::pair<BranchingDecisions, StrongBranchingTasks> reliability_branching(NodeTaskDynamicData &data, ZV_context *zc);

// The children of a node from the candidates and the per-variable results:
// none when some evaluated candidate has both sides infeasible; one child
// with every deduced bound when a side was infeasible; else the variable
// branching on the best score (0.9 of the worse gain + 0.1 of the better).
BranchingDecisions reliability_branching_decisions(ZorvanTask::DynamicData &data, const double *lower_bounds,
                                                   const double *upper_bounds, const double *point,
                                                   const std::vector<std::int64_t> &candidates,
                                                   const std::vector<StrongBranchingResult> &results);

// The branching step's reliability rule: the decisions of
// reliability_branching; when it made tasks instead, the node is counted by
// its strong-branching task (counts_as_node cleared) and the tasks are added
// in order under data's running task.
BranchingDecisions branch_by_reliability(NodeTaskDynamicData &data, ZV_context *zc);

// successor runs only after predecessor has ended.
void make_predecessor(bnblib::AbstractTask &successor, bnblib::AbstractTask &predecessor);

}  // namespace zorvan
