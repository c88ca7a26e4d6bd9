// The task that processes one pass over one node: it solves the node's
// relaxation on a clone, judges it, tightens bounds, recognises leaves,
// prunes, and then schedules the node's next cutting-plane pass as a new node
// task or runs the node's heuristics, branches and creates one child node
// task per branch. finish hands everything the pass found to its targeted
// time stamp. A node is processed by a chain of node tasks sharing its
// NodeNLPBB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "minlp/branching/branching_decision.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/heuristics/rounding_rule.h"
#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_lp_relaxation.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/node_task_dynamic_data.h"
#include "zorvan.h"

namespace zorvan {

class NodeTask : public ZorvanTask {
 public:
  // The one constructor of every node task: the creator's machine and
  // restart index, the shared node, round -1 for a node's first pass, a copy
  // of the start point (n values of the main context, or none) and 0 for a
  // first solve, k for the k-th multistart retry. The task reads the node's
  // lists as long as they are now; a null node is an invalid argument.
  NodeTask(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node, Counter cutting_plane_round,
           const double *start_point, Counter multi_start_solve_id);

  // A NodeTaskDynamicData.
  std::unique_ptr<bnblib::TaskDynamicData> create_dynamic_data() override;
  ~NodeTask() override;
  // {R, -3.0} at the root; {R, 0.0, -depth, priority_value, b} under
  // mip_selectrule 1, else {R, 0.0, priority_value, -depth, b}.
  std::vector<double> get_priority() const override;
  // By the node's depth against the machine's thread count: 1 to 4.
  std::int64_t get_duration() const override;
  // restart_index + "_" + node id + "_" + (round + 1) + "_" + multistart id.
  std::string get_name() const override;
  // The NODE event line.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  // The node road: one pass over the node, ending with finish.
  void run_task() override;

  bool is_root() const;
  std::shared_ptr<NodeNLPBB> get_root_node() const;
  std::shared_ptr<NodeNLPBB> get_node_shared() const;

  // Merges the pass's results into the targeted time stamp
  // (merge_node_results, filed under the task's position).
  void finish(NodeTaskDynamicData &data);
  // One child node and node task per decision, in list order; the list keeps
  // empty entries.
  void create_children(NodeTaskDynamicData &data, BranchingDecisions &decisions);
  // Every integer variable of the main context within the sub-context's
  // mip_integer_tol of an integer at the sub-context's point, also one
  // outside the sub-context's bounds (a NaN is not integral).
  bool is_integer_feasible(ZV_context *solved) const;
  NodeLpRelaxation make_lp_relaxation(ZV_context *solved);
  // Tighter bounds of integer variables from reduced costs and the cutoff,
  // appended to the node's reduced-cost lists.
  void strengthen_bounds_by_reduced_costs(ZV_context *solved, double cutoff);
  // Relaxation counts and the carried and active cuts of the node's list.
  void record_cut_statistics(NodeTaskDynamicData &data, ZV_context *solved, const CutList &cuts);
  // Removes the cuts whose multiplier is not above 0.01 in magnitude.
  void drop_inactive_cuts(ZV_context *solved, CutList &cuts);
  // One cutting-plane pass; true when the task is done with the node (found
  // infeasible, or the next pass was created).
  bool cutting_plane_pass(NodeTaskDynamicData &data, ZV_context *solved, OsiClpSolverInterface &lp,
                          bool is_sub_solve_lp, CutList &cuts, const std::shared_ptr<Solution> &incumbent);
  // Creates and queues the primal heuristic tasks of the pass (final_pass:
  // the node's last pass, just before branching).
  void schedule_heuristics(NodeTaskDynamicData &data, ZV_context *solved,
                           const std::shared_ptr<Solution> &incumbent, bool final_pass);
  // The node's branching decisions, one per child, in child order (none when
  // strong-branching tasks take over).
  BranchingDecisions branch(NodeTaskDynamicData &data, ZV_context *solved);
  // Rounds the relaxation point by rule and checks the candidate; the
  // solution found (also appended to data), or empty.
  std::shared_ptr<Solution> run_rounding_heuristics(NodeTaskDynamicData &data, ZV_context *solved,
                                                    RoundingRule rule);

  std::unique_ptr<double[]> initial_point_;  // start point of the main context's n variables, or empty
  Counter multi_start_solve_id_;
};

// One child node of father per decision, in list order, each with the node
// task of its first pass made by creator; the number of children.
Counter add_child_node_tasks(ZorvanTask &creator, const std::shared_ptr<NodeNLPBB> &father,
                             BranchingDecisions &decisions);

// The node-task factory of the task slots: a NodeTask from these arguments.
std::unique_ptr<ZorvanTask> new_node_task(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                          Counter cutting_plane_round, const double *start_point,
                                          Counter multi_start_solve_id);

}  // namespace zorvan
