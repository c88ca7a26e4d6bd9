// Depth-first node store: pushed nodes sink below deeper-or-equal nodes with a
// larger sort value, rules defer nodes too deep or too far among their
// siblings, and should_stop ends the exploration by count, depth drop or
// backtracks.
#include "bnblib/dfs_local_node_manager.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace bnblib {

namespace {

// Matches the -1 that DfsSettings gives every rule by default, and also marks last_depth_ before
// the first pop from stack_.
constexpr std::int64_t kOff = -1;

}  // namespace

DfsLocalNodeManager::DfsLocalNodeManager(std::shared_ptr<AbstractNode> root, DfsSettings settings)
    : AbstractLocalNodeManager(std::move(root)), settings_(settings) {}

void DfsLocalNodeManager::push_node(std::shared_ptr<AbstractNode> node) {
  // The limit counts from the root's depth and is inclusive: with the root at depth 3 and a limit
  // of 2, depth 5 goes on the stack and depth 6 is deferred.
  if (settings_.max_relative_depth != kOff && node->depth > root_node_->depth + settings_.max_relative_depth) {
    deferred_.push_back(std::move(node));
    return;
  }
  // The root is recognised by pointer, so its own position among siblings never defers it.
  if (settings_.max_position != kOff && node != root_node_ && node->reverse_position > settings_.max_position) {
    deferred_.push_back(std::move(node));
    return;
  }
  // Both values are read before the move, which leaves node empty.
  const std::int64_t depth = node->depth;
  const double sort_value = node->get_sort_value();
  stack_.push_back(std::move(node));
  // The newcomer sinks only past nodes at least as deep whose sort value is strictly larger, so
  // larger values are popped first. With 5 and 9 stacked at one depth, pushing 7 there gives 5, 7,
  // 9 with 9 on top.
  for (std::size_t i = stack_.size() - 1; i > 0; --i) {
    const AbstractNode &below = *stack_[i - 1];
    if (below.depth < depth || sort_value >= below.get_sort_value()) break;
    std::swap(stack_[i], stack_[i - 1]);
  }
  max_depth_ = std::max(max_depth_, depth);
}

std::shared_ptr<AbstractNode> DfsLocalNodeManager::pop_node() {
  if (!stack_.empty()) {
    std::shared_ptr<AbstractNode> node = std::move(stack_.back());
    stack_.pop_back();
    ++processed_count_;
    // Popping depths 0, 1, 2, 2, 1 counts two backtracks, the second 2 and the last 1.
    if (last_depth_ != kOff && node->depth <= last_depth_) ++backtrack_count_;
    last_depth_ = node->depth;
    return node;
  }
  // Deferred nodes are served only once the stack is empty, and they change neither the processed
  // count nor the backtrack record.
  if (deferred_.empty()) return nullptr;
  std::shared_ptr<AbstractNode> node = std::move(deferred_.back());
  deferred_.pop_back();
  return node;
}

std::int64_t DfsLocalNodeManager::get_node_count() const {
  return static_cast<std::int64_t>(stack_.size() + deferred_.size());
}

std::int64_t DfsLocalNodeManager::get_processed_count() const { return processed_count_; }

bool DfsLocalNodeManager::should_stop() const {
  // Deferred nodes do not keep the exploration going.
  if (stack_.empty()) return true;
  if (settings_.max_processed_nodes != kOff && processed_count_ >= settings_.max_processed_nodes) return true;
  // Checked after the maximum, so the maximum wins; below the minimum, the depth and backtrack
  // rules below cannot stop the search.
  if (settings_.min_processed_nodes != kOff && processed_count_ < settings_.min_processed_nodes) return false;
  const std::int64_t top_depth = stack_.back()->depth;
  // With a deepest stacked node at 10 and a drop of 3, a top at depth 7 goes on and one at 6
  // stops.
  if (settings_.max_depth_drop != kOff && max_depth_ - settings_.max_depth_drop > top_depth) return true;
  // Having used up the backtracks is not enough: the search stops only when the next pop would
  // itself be a backtrack, so a dive under way is finished first.
  return settings_.max_backtracks != kOff && last_depth_ != kOff && last_depth_ >= top_depth &&
         backtrack_count_ >= settings_.max_backtracks;
}

}  // namespace bnblib
