/*
 * Lets passes append to a node's lists while other tasks read them. A task keeps the lengths from
 * list_sizes and hands them back to bound_lists or cut_pass, which copy out entries below those
 * lengths. Later appends thus stay invisible to it, and a reallocating vector cannot invalidate
 * what it holds.
 */
#include "minlp/nodes/node_nlpbb.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zorvan {

namespace {

// Lists only grow, so a snapshot never names more entries than a list has.
template <typename T>
void check_snapshot(const std::vector<T> &list, std::size_t size, const char *name) {
  if (size > list.size()) {
    throw std::logic_error(std::string("Node list '") + name + "' has " + std::to_string(list.size()) +
                           " entries, fewer than the " + std::to_string(size) + " of the task's snapshot.");
  }
}

// The first size entries of list.
template <typename T>
std::vector<T> prefix(const std::vector<T> &list, std::size_t size, const char *name) {
  check_snapshot(list, size, name);
  return std::vector<T>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(size));
}

void append(std::vector<BoundChange> &list, const std::vector<BoundChange> &entries) {
  list.insert(list.end(), entries.begin(), entries.end());
}

}  // namespace

NodeNLPBB::~NodeNLPBB() {
  stored_point.reset();
  if (stored_context != nullptr) (void)ZV_free(&stored_context);
}

double NodeNLPBB::get_sort_value() const { return 0.0; }

// Recurses up to the child of the root, which returns its text alone, so "root" never prefixes a
// deeper id: decisions "a" then "b" give "a_b". A missing decision adds empty text.
std::string NodeNLPBB::get_string_id() const {
  if (!father) return "root";
  std::string own = branching_decision ? branching_decision->to_string() : std::string();
  if (!father->father) return own;
  return father->get_string_id() + "_" + own;
}

// One lock covers all five reads, so the lengths belong to the same moment. They fill
// NodeListSizes by position.
NodeListSizes NodeNLPBB::list_sizes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return {lower_bound_changes.size(), upper_bound_changes.size(), cuts_per_pass.size(), rc_lower_bounds.size(),
          rc_upper_bounds.size()};
}

// Both sides go in under one lock, so no snapshot can hold a pass's lower changes without its
// upper ones.
void NodeNLPBB::add_bound_changes(const std::vector<BoundChange> &lower, const std::vector<BoundChange> &upper) {
  const std::lock_guard<std::mutex> lock(mutex_);
  append(lower_bound_changes, lower);
  append(upper_bound_changes, upper);
}

void NodeNLPBB::add_rc_bounds(const std::vector<BoundChange> &lower, const std::vector<BoundChange> &upper) {
  const std::lock_guard<std::mutex> lock(mutex_);
  append(rc_lower_bounds, lower);
  append(rc_upper_bounds, upper);
}

void NodeNLPBB::add_cut_pass(CutList cuts) {
  const std::lock_guard<std::mutex> lock(mutex_);
  cuts_per_pass.push_back(std::move(cuts));
}

NodeBoundLists NodeNLPBB::bound_lists(const NodeListSizes &sizes) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return {prefix(lower_bound_changes, sizes.lower_bound_changes, "lower_bound_changes"),
          prefix(upper_bound_changes, sizes.upper_bound_changes, "upper_bound_changes"),
          prefix(rc_lower_bounds, sizes.rc_lower_bounds, "rc_lower_bounds"),
          prefix(rc_upper_bounds, sizes.rc_upper_bounds, "rc_upper_bounds")};
}

CutList NodeNLPBB::cut_pass(std::size_t pass, const NodeListSizes &sizes) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  check_snapshot(cuts_per_pass, sizes.cuts_per_pass, "cuts_per_pass");
  // Tested against the snapshot, not the list: with 3 stored passes and a snapshot of 2, pass 2 is
  // refused. Together with the check above this keeps the index below in range.
  if (pass >= sizes.cuts_per_pass) {
    throw std::logic_error("Cut pass " + std::to_string(pass) +
                           " does not exist; the task's snapshot of the node has " +
                           std::to_string(sizes.cuts_per_pass) + ".");
  }
  // The copy is complete before the lock is released.
  return cuts_per_pass[pass];
}

}  // namespace zorvan
