// The improvement heuristics started around a new best solution.
#pragma once

#include <memory>
#include <vector>

#include "bnblib/abstract_task.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/zorvan_task.h"

namespace zorvan {

// A local-branching task (bit 4 of mip_heuristic_lns) and a mutation task
// (bit 8) for solution; the caller queues them under the running creator.
std::vector<std::unique_ptr<bnblib::AbstractTask>> create_improvement_tasks(ZorvanTask &creator,
                                                                            std::shared_ptr<Solution> solution);

}  // namespace zorvan
