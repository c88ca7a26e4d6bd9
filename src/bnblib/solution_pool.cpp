/*
 * Keeps the best solutions in a set ordered by is_better_than, turning away newcomers that cannot
 * improve a full pool and dropping the last member on overflow.
 */
#include "bnblib/solution_pool.h"

#include <iterator>

namespace bnblib {

bool SolutionPoolComparator::operator()(const std::shared_ptr<AbstractSolution> &a,
                                        const std::shared_ptr<AbstractSolution> &b) const {
  return a->is_better_than(*b);
}

SolutionPool::SolutionPool(AbstractMachineGlobalData &machine) : machine_(&machine) {}

void SolutionPool::insert(std::shared_ptr<AbstractSolution> solution) {
  if (!solution) return;
  // The set is not empty once its size has reached capacity_, so a last member exists to compare
  // with.
  if (static_cast<std::int64_t>(solutions_.size()) >= capacity_ &&
      !solution->is_better_than(**std::prev(solutions_.end())))
    return;
  solutions_.insert(std::move(solution));  // an equivalent member stays, the newcomer is dropped
  if (static_cast<std::int64_t>(solutions_.size()) > capacity_) solutions_.erase(std::prev(solutions_.end()));
}

}  // namespace bnblib
