/*
 * Carries a node's bound towards the root, one father per step, recomputing each father's bound
 * from its stored child bounds. The child's lock is released before the father's is taken, so no
 * lock order between nodes is needed.
 */
#include "minlp/driver/bound_propagation.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>

#include "minlp/driver/objective_goal.h"
#include "minlp/nodes/node_nlpbb.h"

namespace zorvan {

namespace {

NodeNLPBB &search_node(const std::shared_ptr<bnblib::AbstractNode> &node) {
  auto *search = dynamic_cast<NodeNLPBB *>(node.get());
  if (search == nullptr) throw std::logic_error("A bound update names a node that is not a 'NodeNLPBB'.");
  return *search;
}

double bound_of(const NodeNLPBB &node) {
  const std::lock_guard<std::mutex> lock(node.mutex_);
  return node.bound;
}

// Records the child's bound in father; true when the father's bound changed.
bool record_child_bound(const ZV_context *zc, NodeNLPBB &father, std::int64_t position, double child_bound) {
  const std::lock_guard<std::mutex> lock(father.mutex_);
  if (position < 0 || static_cast<std::size_t>(position) >= father.children_bounds.size()) {
    throw std::logic_error("Node '" + father.get_string_id() + "' has " +
                           std::to_string(father.children_bounds.size()) + " child bounds, none for child " +
                           std::to_string(position) + ".");
  }
  father.children_bounds[static_cast<std::size_t>(position)] = child_bound;
  // The best is rebuilt from all entries because a child's bound may also get worse: when
  // minimising, children at 3 and 5 whose first moves to 7 raise the father from 3 to 5.
  double best = worst_value(zc);
  for (double bound : father.children_bounds) best = minimises(zc) ? std::min(best, bound) : std::max(best, bound);
  // Ancestors see this node only through its bound, so an unchanged one ends the walk.
  if (best == father.bound) return false;
  father.bound = best;
  return true;
}

}  // namespace

void propagate_bound(const ZV_context *zc, std::shared_ptr<bnblib::AbstractNode> node) {
  while (node->father) {
    const double bound = bound_of(search_node(node));
    // This copy keeps the father alive while node is reassigned.
    std::shared_ptr<bnblib::AbstractNode> father = node->father;
    if (!record_child_bound(zc, search_node(father), node->position, bound)) return;
    node = std::move(father);
  }
}

}  // namespace zorvan
