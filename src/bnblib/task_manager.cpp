// The fixed order of task-tree nodes (deepest first, then the first branch
// where two nodes part) and the priority order of the best-first manager built
// on it.
#include "bnblib/task_manager.h"

#include <cstddef>
#include <vector>

namespace bnblib {

namespace {

// Same length and every element equal; a NaN element makes them unequal.
bool same_priority(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// True when b comes before a lexicographically. Elements that compare neither
// way (NaN) are passed over; a vector that ends first comes first.
bool lexicographically_after(const std::vector<double> &a, const std::vector<double> &b) {
  std::size_t i = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    if (a[i] > b[i]) return true;
    if (b[i] > a[i]) return false;
  }
  return i < a.size();
}

}  // namespace

AbstractMachineTaskManager::AbstractMachineTaskManager(AbstractMachineGlobalData &machine) : machine_(&machine) {}

bool ranks_below(const AbstractTask::TaskNode &a, const AbstractTask::TaskNode &b) {
  if (a.depth != b.depth) return a.depth < b.depth;
  const AbstractTask::TaskNode *x = &a;
  const AbstractTask::TaskNode *y = &b;
  // Equal depths: climb to the first pair of ancestors with one father.
  while (x->father != y->father && x->father && y->father) {
    x = x->father.get();
    y = y->father.get();
  }
  if (!x->father || !y->father) return x->id > y->id;  // two roots: the older first
  return x->position > y->position;                     // siblings: the earlier-created first
}

bool task_ranks_below(const AbstractTask &a, const AbstractTask &b) {
  if (same_priority(a.get_priority(), b.get_priority())) return ranks_below(*a.get_node(), *b.get_node());
  return lexicographically_after(a.get_priority(), b.get_priority());
}

}  // namespace bnblib
