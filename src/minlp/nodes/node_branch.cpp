// The branching step of a node: the decisions of the node's children, by
// mip_branchrule. The first search of a restarting run always branches on
// the most fractional variable; rules 4 to 8 go the diving road; for the
// other rules GUB branching, when asked for, goes first; rules 2 and 3 go
// the reliability road. An unknown rule fails the run with a logic error.
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/branching/diving_branching.h"
#include "minlp/branching/gub_branching.h"
#include "minlp/branching/reliability_branching.h"
#include "minlp/branching/variable_branching.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

namespace {

constexpr Counter kFirstRestartingSearch = 0;

}  // namespace

BranchingDecisions NodeTask::branch(NodeTaskDynamicData &data, ZV_context *solved) {
  if (get_task_info().restart_index == kFirstRestartingSearch)
    return variable_branching(solved, is_better_branching_candidate);
  const std::int32_t rule = solved->options.mip_branchrule;
  if (is_diving_rule(rule)) return diving_branching(*static_cast<const NodeNLPBB *>(get_node()), solved);
  if (solved->options.mip_gub_branch == ZV_MIP_GUB_BRANCH_YES) {
    BranchingDecisions gub = gub_branching(solved, get_machine().gub_set_);
    if (!gub.empty()) return gub;
  }
  switch (rule) {
    case ZV_MIP_BRANCH_MOSTFRAC: return variable_branching(solved, is_better_branching_candidate);
    // Strong branching goes the reliability road: leaving the node
    // unbranched would lose its subtree.
    case ZV_MIP_BRANCH_PSEUDOCOST:
    case ZV_MIP_BRANCH_STRONG: return branch_by_reliability(data, solved);
    default: throw std::logic_error("Unknown branching rule '" + std::to_string(rule) + "'.");
  }
}

}  // namespace zorvan
