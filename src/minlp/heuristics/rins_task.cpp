// The RINS task: the integer variables on which the incumbent and the
// sub-problem's own point agree are fixed, the rest solved as a two-node
// mixed-integer problem from the node's point; its incumbent is a "RINS"
// solution. Every run publishes one call.
#include "minlp/heuristics/rins_task.h"

#include <utility>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/heuristics/lns_neighbourhoods.h"
#include "minlp/heuristics/lns_search.h"

namespace zorvan {

RinsTask::RinsTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                   ZV_context *solved, const double *incumbent)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "_rins", "RINS"),
      incumbent_(copy_variable_vector(get_machine().context_, incumbent)),
      point_(copy_variable_vector(get_machine().context_, solved->app_x)),
      max_nodes_(kLnsNodeLimit) {
  get_task_info().is_rins = true;
}

void RinsTask::run_task() {
  DynamicData &data = dynamic_data();
  const ZV_context *main_context = get_machine().context_;
  const double *incumbent = incumbent_.get();
  run_neighbourhood_search(
      data, [main_context, incumbent](ZV_context *sub) { fix_agreeing_values(main_context, sub, incumbent); },
      point_.get(), max_nodes_, "RINS");
  publish(data, HEURISTIC_RINS);
}

std::unique_ptr<ZorvanTask> new_rins_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                          Counter cutting_plane_round, ZV_context *solved, const double *incumbent) {
  return std::make_unique<RinsTask>(creator, std::move(node), cutting_plane_round, solved, incumbent);
}

}  // namespace zorvan
