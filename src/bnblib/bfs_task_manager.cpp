// A binary max-heap of waiting tasks under task_ranks_below: push sifts the new
// task up, pop moves the last task to the top and sifts it down.
#include "bnblib/bfs_task_manager.h"

#include <cstddef>
#include <utility>

namespace bnblib {

bool TaskRanksBelow::operator()(const std::unique_ptr<AbstractTask> &a, const std::unique_ptr<AbstractTask> &b) const {
  return task_ranks_below(*a, *b);
}

BfsMachineTaskManager::BfsMachineTaskManager(AbstractMachineGlobalData &machine)
    : AbstractMachineTaskManager(machine) {}

BfsMachineTaskManager::~BfsMachineTaskManager() {
  while (!heap_.empty()) heap_.pop_back();
}

std::int64_t BfsMachineTaskManager::get_size() const { return static_cast<std::int64_t>(heap_.size()); }

void BfsMachineTaskManager::push_task(std::unique_ptr<AbstractTask> task) {
  heap_.push_back(nullptr);
  std::size_t index = heap_.size() - 1;
  while (index > 0) {
    const std::size_t parent = (index - 1) / 2;
    if (!ordering_(heap_[parent], task)) break;
    heap_[index] = std::move(heap_[parent]);
    index = parent;
  }
  heap_[index] = std::move(task);
}

std::unique_ptr<AbstractTask> BfsMachineTaskManager::pop_task() {
  if (heap_.empty()) return nullptr;
  std::unique_ptr<AbstractTask> top = std::move(heap_.back());
  heap_.pop_back();
  if (heap_.empty()) return top;
  std::swap(top, heap_[0]);  // the last task goes to the top and sinks
  std::unique_ptr<AbstractTask> sinking = std::move(heap_[0]);
  const std::size_t size = heap_.size();
  std::size_t index = 0;
  for (;;) {
    std::size_t child = 2 * index + 1;
    if (child >= size) break;
    if (child + 1 < size && ordering_(heap_[child], heap_[child + 1])) ++child;
    if (ordering_(heap_[child], sinking)) break;
    heap_[index] = std::move(heap_[child]);
    index = child;
  }
  heap_[index] = std::move(sinking);
  return top;
}

AbstractTask *BfsMachineTaskManager::get_top_task() const { return heap_.empty() ? nullptr : heap_[0].get(); }

}  // namespace bnblib
