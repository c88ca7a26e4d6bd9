// The local-branching task: the whole problem again with the distance row
// around its point, a node limit of 50 and the best known feasible objective
// as cutoff; the sub-search's incumbent is an "LB" solution. Every run
// publishes one call.
#include "minlp/heuristics/local_branching_task.h"

#include <utility>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/local_branching_row.h"
#include "minlp/heuristics/sub_mip.h"

namespace zorvan {

namespace {

constexpr Counter kNodeLimit = 50;
constexpr Counter kNeighbourhoodSize = 10;

}  // namespace

LocalBranchingTask::LocalBranchingTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                       Counter cutting_plane_round, const double *point)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "_localbranching", "LOCAL_BRANCHING"),
      point_(point, point + creator.get_machine().context_->app_n),
      max_nodes_(kNodeLimit),
      neighbourhood_size_(kNeighbourhoodSize),
      include_integers_(true) {}

void LocalBranchingTask::run_task() {
  DynamicData &data = dynamic_data();
  ZV_context *main_context = get_machine().context_;
  const auto n = static_cast<std::size_t>(main_context->app_n);
  OwnedContext sub;
  const bool found = solve_sub_mip(data, sub, [&](ZV_context *clone) {
    // A pass repeated for lazy constraints starts from the point alone.
    point_.resize(n);
    (void)add_local_branching_row(main_context, clone, point_, neighbourhood_size_, include_integers_);
    (void)ZV_set_var_primal_init_values_all(clone, point_.data());
    set_improvement_search_options(clone, main_context, max_nodes_);
    set_sub_mip_cutoff(clone, best_known_solution(data), "Local Branching");
  });
  if (found) data.solutions.push_back(sub_mip_solution(main_context, sub.context, "LB"));
  publish(data, HEURISTIC_LOCAL_BRANCHING);
  free_context(sub.context);
}

}  // namespace zorvan
