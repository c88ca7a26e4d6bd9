// The RENS task: the integer variables near-integral in the node's point
// are fixed, the rest solved as a two-node mixed-integer problem; its
// incumbent is a "RENS" solution. Every run publishes one call.
#include "minlp/heuristics/rens_task.h"

#include <utility>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/heuristics/lns_neighbourhoods.h"
#include "minlp/heuristics/lns_search.h"

namespace zorvan {

RensTask::RensTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                   ZV_context *solved)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "_rens", "RENS"),
      point_(copy_variable_vector(get_machine().context_, solved->app_x)),
      max_nodes_(kLnsNodeLimit) {
  get_task_info().is_rens = true;
}

void RensTask::run_task() {
  DynamicData &data = dynamic_data();
  const ZV_context *main_context = get_machine().context_;
  const double *point = point_.get();
  run_neighbourhood_search(
      data, [main_context, point](ZV_context *sub) { fix_near_integral_values(main_context, sub, point); }, point,
      max_nodes_, "RENS");
  publish(data, HEURISTIC_RENS);
}

std::unique_ptr<ZorvanTask> new_rens_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                          Counter cutting_plane_round, ZV_context *solved) {
  return std::make_unique<RensTask>(creator, std::move(node), cutting_plane_round, solved);
}

}  // namespace zorvan
