// What a sub-problem takes from its node and the node's ancestors: the model
// source, the decisions and bound changes on the way down, one cut round and
// the reduced-cost bounds.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/driver/subproblem_steps.h"
#include "minlp/nodes/cut_application.h"

namespace zorvan {
namespace subproblem {

namespace {

const NodeNLPBB *father_of(const NodeNLPBB &node) { return static_cast<const NodeNLPBB *>(node.father.get()); }

// The list sizes to read: the task's snapshot of its own node, all of a
// finished ancestor.
NodeListSizes sizes_of(const NodeNLPBB &node, const ZorvanTask &task) {
  return &node == task_node(task) ? task.node_lists : node.list_sizes();
}

// The index of a variable of the clone; -1, which the setters refuse, for
// anything else.
int setter_index(const ZV_context *clone, std::int64_t index) {
  return index >= 0 && index < clone->app_n ? static_cast<int>(index) : -1;
}

void apply_bounds(ZV_context *clone, const std::vector<BoundChange> &changes,
                  int (*setter)(ZV_context *, int, double)) {
  for (const BoundChange &change : changes) (void)setter(clone, setter_index(clone, change.first), change.second);
}

// Raises (lower) or lowers (upper) the clone's bounds where the reduced-cost
// bound is tighter; an index outside the model goes to the setter, which
// refuses it.
void tighten(ZV_context *clone, const std::vector<BoundChange> &bounds, bool lower) {
  for (const BoundChange &bound : bounds) {
    const int j = setter_index(clone, bound.first);
    if (j >= 0) {
      const double current = lower ? clone->app_xLoBnds[j] : clone->app_xUpBnds[j];
      if (lower ? !(bound.second > current) : !(bound.second < current)) continue;
    }
    if ((lower ? ZV_set_var_lobnd(clone, j, bound.second) : ZV_set_var_upbnd(clone, j, bound.second)) != 0) {
      throw std::runtime_error(lower ? "Failed to apply reduced cost fixing (ZV_set_var_lobnd)"
                                     : "Failed to apply reduced cost fixing (ZV_set_var_upbnd)");
    }
  }
}

}  // namespace

const NodeNLPBB *task_node(const ZorvanTask &task) { return static_cast<const NodeNLPBB *>(task.get_node()); }

ModelSource find_model_source(ZV_context *main_context, const ZorvanTask &task) {
  ModelSource source;
  const NodeNLPBB *node = task_node(task);
  if (node == nullptr) {
    source.context = main_context;
    return source;
  }
  if (node->stored_context == nullptr && !node->father) {
    source.context = main_context;
    source.root_relaxation = true;
    return source;
  }
  for (const NodeNLPBB *at = node; at != nullptr; at = father_of(*at)) {
    // The node that keeps the stored sub-problem goes on the path too: the
    // bounds its later passes deduced are in its lists, not in the copy.
    source.path.push_back(at);
    if (at->stored_context != nullptr) {
      source.context = at->stored_context;
      std::reverse(source.path.begin(), source.path.end());
      return source;
    }
  }
  throw std::logic_error("'build_context': no ancestor of node '" + node->get_string_id() +
                         "' holds a stored sub-problem.");
}

void apply_node_changes(ZV_context *clone, const ZorvanTask &task, const ModelSource &source) {
  for (const NodeNLPBB *node : source.path) {
    if (node->branching_decision) node->branching_decision->apply(clone);
    const NodeBoundLists lists = node->bound_lists(sizes_of(*node, task));
    apply_bounds(clone, lists.lower_bound_changes, ZV_set_var_lobnd);
    apply_bounds(clone, lists.upper_bound_changes, ZV_set_var_upbnd);
  }
}

void apply_cut_round(ZV_context *clone, const ZorvanTask &task, CutList *applied) {
  const NodeNLPBB *node = task_node(task);
  const Counter round = task.parameters.cutting_plane_round;
  CutList cuts;
  if (round >= 0) {
    const std::size_t rounds = task.node_lists.cuts_per_pass;
    if (static_cast<std::size_t>(round) >= rounds) {
      throw std::logic_error(task.get_name() + ": cutting_plane_round " + std::to_string(round) +
                             " >= (Counter)node->cuts.size() " + std::to_string(rounds) + ".");
    }
    cuts = node->cut_pass(static_cast<std::size_t>(round), task.node_lists);
  } else if (round == -1) {
    const NodeNLPBB *father = father_of(*node);
    if (father == nullptr) return;
    const NodeListSizes sizes = father->list_sizes();
    if (sizes.cuts_per_pass < 1) return;
    cuts = father->cut_pass(sizes.cuts_per_pass - 1, sizes);
  } else {
    return;
  }
  apply_cuts(clone, cuts);
  if (applied != nullptr) applied->insert(applied->end(), cuts.begin(), cuts.end());
}

void apply_reduced_cost_bounds(ZV_context *clone, const ZorvanTask &task) {
  for (const NodeNLPBB *node = task_node(task); node != nullptr; node = father_of(*node)) {
    const NodeBoundLists lists = node->bound_lists(sizes_of(*node, task));
    tighten(clone, lists.rc_lower_bounds, true);
    tighten(clone, lists.rc_upper_bounds, false);
  }
}

}  // namespace subproblem
}  // namespace zorvan
