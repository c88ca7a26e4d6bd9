// The improvement heuristics started around a new best solution.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bnblib/abstract_task.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/zorvan_task.h"
#include "zorvan.h"

namespace zorvan {

// Bits of mip_heuristic_lns: local branching and mutation.
constexpr std::int32_t kLocalBranchingBit = 4;
constexpr std::int32_t kMutationBit = 8;

// Whether the host's mip_heuristic_lns (automatic, -1, sets none) has bit.
bool lns_bit_set(const ZV_context *main_context, std::int32_t bit);

// A local-branching task (bit 4 of mip_heuristic_lns) and a mutation task
// (bit 8) for solution; the caller queues them under the running creator.
std::vector<std::unique_ptr<bnblib::AbstractTask>> create_improvement_tasks(ZorvanTask &creator,
                                                                            std::shared_ptr<Solution> solution);

}  // namespace zorvan
