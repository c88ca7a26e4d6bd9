// The bounded, ordered pool of solutions of one time stamp: at most
// capacity_ solutions, best first, one per equivalence class, the earliest
// offered winning ties. insert is its only mutating operation.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "bnblib/abstract_solution.h"

namespace bnblib {

class AbstractMachineGlobalData;

// Orders shared solutions by a->is_better_than(*b).
class SolutionPoolComparator {
 public:
  virtual bool operator()(const std::shared_ptr<AbstractSolution> &a,
                          const std::shared_ptr<AbstractSolution> &b) const;
};

class SolutionPool {
 public:
  using Solutions = std::set<std::shared_ptr<AbstractSolution>, SolutionPoolComparator>;

  static constexpr std::int64_t kCapacity = 10;

  // An empty pool bound to the machine.
  explicit SolutionPool(AbstractMachineGlobalData &machine);
  virtual ~SolutionPool() = default;

  // Offers s: ignored when null, or when the pool is full and s is not better
  // than its worst member, or when an equivalent solution is present; the
  // worst member is dropped when the pool then holds more than capacity_.
  void insert(std::shared_ptr<AbstractSolution> solution);

  // The members, best first.
  const Solutions &get_solutions() const { return solutions_; }
  std::int64_t get_capacity() const { return capacity_; }

 private:
  [[maybe_unused]] AbstractMachineGlobalData *machine_;  // not owned; kept, not used by the pool
  std::int64_t capacity_ = kCapacity;
  SolutionPoolComparator comparator_;
  Solutions solutions_;
};

}  // namespace bnblib
