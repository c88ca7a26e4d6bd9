// The steps of build_context on a new clone, in the order it takes them.
// Each reads the main context (the one the branch and bound solves) and the
// task's node; node lists are read as the task's snapshot for its own node
// and whole for its ancestors, which are finished.
#pragma once

#include <vector>

#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_nlpbb.h"
#include "zorvan.h"

namespace zorvan {
namespace subproblem {

// Where a clone's model comes from: a context, and the nodes whose decisions
// and bound changes go on top of it, from the node that keeps that context
// down to the task's node.
struct ModelSource {
  ZV_context *context = nullptr;
  std::vector<const NodeNLPBB *> path;
  // The node is a root without a stored sub-problem: its first relaxation.
  bool root_relaxation = false;
};

// The task's node, or null.
const NodeNLPBB *task_node(const ZorvanTask &task);

// No node: the main context. A node with a stored sub-problem: that one. A
// root without one: the main context, as the root relaxation. Otherwise the
// nearest ancestor's stored sub-problem; a walk that finds none throws a
// logic error.
ModelSource find_model_source(ZV_context *main_context, const ZorvanTask &task);

// For each node of the path in order: its branching decision, then its lower
// and its upper bound changes (the setters' results are not looked at).
void apply_node_changes(ZV_context *clone, const ZorvanTask &task, const ModelSource &source);

// The lazy constraints of the starting time stamp in set order, then the
// run's own in order.
void apply_lazy_constraints(ZV_context *clone, const ZorvanTask::DynamicData &data);

// The task's cut round of its node (round >= 0), or the last round of the
// node's father (round -1), in one call; appended to applied when given.
void apply_cut_round(ZV_context *clone, const ZorvanTask &task, CutList *applied);

// The reduced-cost bounds of the node and of each ancestor up to the root,
// each one only when it tightens the clone's bound.
void apply_reduced_cost_bounds(ZV_context *clone, const ZorvanTask &task);

// The main context's variable types into the clone's types and saved types.
void save_variable_types(ZV_context *clone, const ZV_context *main_context);

// Flags, node mode, algorithm and integer tolerances by the main context's
// problem class.
void set_problem_class(ZV_context *clone, const ZV_context *main_context, bool node_build);

// The fixed sub-solve options, the feasibility scale, the time limit, the
// output level and the callbacks.
void set_sub_solve_options(ZV_context *clone, ZorvanTask::DynamicData &data, bool root_build);

// The clone's maxtime: what is left of the main context's limits (the
// smaller of maxtime and mip_maxtime_real), at most mip_sub_maxtime when that
// is positive, at least kMinSubSolveSeconds.
double sub_solve_time_limit(const ZV_context *main_context);
constexpr double kMinSubSolveSeconds = 0.001;

}  // namespace subproblem
}  // namespace zorvan
