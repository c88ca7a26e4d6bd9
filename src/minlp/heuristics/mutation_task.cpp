// The mutation task: a random half of the integer variables fixed at their
// values in the solution (the draws seeded with the task's start position),
// the rest solved with a node limit of 256 and the best known feasible
// objective as cutoff; the sub-search's incumbent is a "MUT" solution.
// Every run publishes one call.
#include "minlp/heuristics/mutation_task.h"

#include <cstdint>
#include <utility>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/heuristics/lns_neighbourhoods.h"
#include "minlp/heuristics/sub_mip.h"

namespace zorvan {

namespace {

constexpr Counter kNodeLimit = 256;
constexpr Counter kNoRound = -1;

}  // namespace

MutationTask::MutationTask(ZorvanTask &creator, std::shared_ptr<Solution> solution)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, nullptr, kNoRound, "_mutation", "MUTATION"),
      solution_(std::move(solution)),
      max_nodes_(kNodeLimit) {}

void MutationTask::run_task() {
  DynamicData &data = dynamic_data();
  ZV_context *main_context = get_machine().context_;
  const Solution *best = best_known_solution(data);
  const auto seed = static_cast<std::uint64_t>(get_machine().get_running_task_position(this));
  const double *point = solution_->x.data();
  OwnedContext sub;
  const bool found = solve_sub_mip(data, sub, [&](ZV_context *clone) {
    fix_random_half(main_context, clone, point, seed);
    (void)ZV_set_var_primal_init_values_all(clone, point);
    set_improvement_search_options(clone, main_context, max_nodes_);
    set_sub_mip_cutoff(clone, best, "Mutation");
  });
  if (found) data.solutions.push_back(sub_mip_solution(main_context, sub.context, "MUT"));
  publish(data, HEURISTIC_MUTATION);
  free_context(sub.context);
}

}  // namespace zorvan
