// The node of the task-based branch and bound, shared by every task of its
// pass chain, by its children (as their father) and by the machine's bound
// walk. A root has no father and depth, position and reverse position 0.
//
// The lists grow while tasks made by earlier passes read them: appends (the
// add_ calls), the bound walk's writes and the readers' copies (bound_lists,
// cut_pass) take mutex_, and a reader reads only the prefix its task recorded
// at creation (NodeListSizes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/branching/branching_decision.h"
#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_list_sizes.h"
#include "zorvan.h"

namespace zorvan {

// A bound change: (variable index, value).
using BoundChange = std::pair<std::int64_t, double>;

// Copies of the first entries of a node's four bound lists.
struct NodeBoundLists {
  std::vector<BoundChange> lower_bound_changes;
  std::vector<BoundChange> upper_bound_changes;
  std::vector<BoundChange> rc_lower_bounds;
  std::vector<BoundChange> rc_upper_bounds;
};

class NodeNLPBB : public bnblib::AbstractNode {
 public:
  NodeNLPBB() = default;
  // Releases stored_point, frees stored_context with ZV_free (result
  // ignored), then the lists, the decision and the father.
  ~NodeNLPBB() override;

  // 0.0.
  double get_sort_value() const override;
  // "root" for the root, the decision's text below the root, else the
  // father's id, "_" and the decision's text.
  std::string get_string_id() const override;

  // The current lengths of the growing lists, taken under mutex_.
  NodeListSizes list_sizes() const;

  // Appends of the node's own passes, under mutex_.
  void add_bound_changes(const std::vector<BoundChange> &lower, const std::vector<BoundChange> &upper);
  void add_rc_bounds(const std::vector<BoundChange> &lower, const std::vector<BoundChange> &upper);
  void add_cut_pass(CutList cuts);

  // What a task that recorded sizes reads, copied under mutex_: the first
  // entries of the bound lists, and entry pass of cuts_per_pass (a logic
  // error unless pass < sizes.cuts_per_pass). Sizes beyond the lists are a
  // logic error.
  NodeBoundLists bound_lists(const NodeListSizes &sizes) const;
  CutList cut_pass(std::size_t pass, const NodeListSizes &sizes) const;

  // Moved in from the branching rule's list; empty at the root.
  std::unique_ptr<AbstractBranchingDecision> branching_decision;
  // Best objective the subtree can reach (lower bound when minimising); the
  // worst infinity once the node is closed.
  double bound = 0.0;
  double relaxation_value = 0.0;  // objective of the node's last relaxation
  double priority_value = 0.0;    // the node's key in the task queue
  std::vector<double> children_bounds;  // entry k: the bound of child k as last reported
  std::vector<BoundChange> lower_bound_changes;  // deduced from the sub-solve's presolve
  std::vector<BoundChange> upper_bound_changes;
  // One cut list per finished cutting-plane pass; the last one is what the
  // children inherit.
  std::vector<CutList> cuts_per_pass;
  std::vector<BoundChange> rc_lower_bounds;  // from reduced-cost strengthening
  std::vector<BoundChange> rc_upper_bounds;
  ZV_context *stored_context = nullptr;     // owned: the root's solved sub-problem
  std::unique_ptr<double[]> stored_point;  // owned: kept by a multistart retry

  mutable std::mutex mutex_;
};

}  // namespace zorvan
