// The improvement tasks of a new best solution, chosen by the bits of the
// host's mip_heuristic_lns: local branching (4), then mutation (8).
#include "minlp/heuristics/improvement_tasks.h"

#include <cstdint>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/heuristics/local_branching_task.h"
#include "minlp/heuristics/mutation_task.h"

namespace zorvan {

namespace {

constexpr Counter kRootRound = 0;

}  // namespace

bool lns_bit_set(const ZV_context *main_context, std::int32_t bit) {
  const std::int32_t lns = main_context->options.mip_heuristic_lns;
  return lns > 0 && (lns & bit) != 0;
}

std::vector<std::unique_ptr<bnblib::AbstractTask>> create_improvement_tasks(ZorvanTask &creator,
                                                                            std::shared_ptr<Solution> solution) {
  const ZV_context *main_context = creator.get_machine().context_;
  std::vector<std::unique_ptr<bnblib::AbstractTask>> tasks;
  if (lns_bit_set(main_context, kLocalBranchingBit))
    tasks.push_back(std::make_unique<LocalBranchingTask>(creator, nullptr, kRootRound, solution->x.data()));
  if (lns_bit_set(main_context, kMutationBit)) tasks.push_back(std::make_unique<MutationTask>(creator, solution));
  return tasks;
}

}  // namespace zorvan
