// The data of one live time stamp: the results tasks deliver for it (the
// solution pool and node statistics) and the machine's counters of the tasks
// that start at it or target it. Derived machines derive their own data.
#pragma once

#include <cstdint>
#include <memory>

#include "bnblib/solution_pool.h"

namespace bnblib {

class AbstractMachineGlobalData;

class AbstractTimeStampData {
 public:
  // A fresh pool bound to the machine, statistics and counters 0, and
  // tasks_to_start_ = 1 with one thread, else the machine's batch size.
  explicit AbstractTimeStampData(AbstractMachineGlobalData &machine);
  virtual ~AbstractTimeStampData() = default;
  AbstractTimeStampData(const AbstractTimeStampData &) = delete;
  AbstractTimeStampData &operator=(const AbstractTimeStampData &) = delete;

  std::unique_ptr<SolutionPool> solution_pool_;  // never null after construction

  // Node statistics: filled by tasks, carried forward by the machine (sums;
  // the depth by maximum).
  std::int64_t processed_nodes_ = 0;
  std::int64_t created_nodes_ = 0;
  std::int64_t highest_node_depth_ = 0;
  double node_value_total_ = 0.0;

  // Maintained by the machine and never carried to the next time stamp.
  std::int64_t tasks_to_start_ = 0;           // batch size when this time stamp becomes current
  std::int64_t running_started_tasks_ = 0;    // running tasks that started here
  std::int64_t running_targeting_tasks_ = 0;  // running tasks that target this time stamp
  std::int64_t started_tasks_ = 0;            // tasks started here, never decremented
};

}  // namespace bnblib
