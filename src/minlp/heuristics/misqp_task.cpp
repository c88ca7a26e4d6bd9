// The MISQP task: the mixed-integer SQP method run once on the host's model
// (mip_method 3, no MISQP heuristic of its own); its incumbent, when it
// holds one, is a "MISQ" solution whatever the return code. A method that
// is not available finds nothing. Every run publishes one call.
#include "minlp/heuristics/misqp_task.h"

#include <memory>
#include <utility>

#include "context/context.h"
#include "context/subproblem_state.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/sub_mip.h"

namespace zorvan {

namespace {

constexpr int kOff = 0;

}  // namespace

MisqpTask::MisqpTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                     ZV_context *context)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "_misqp", "MISQP"),
      point_(context != nullptr ? copy_variable_vector(get_machine().context_, context->app_x) : nullptr) {}

std::vector<double> MisqpTask::get_priority() const { return bnblib::AbstractTask::get_priority(); }

void MisqpTask::run_task() {
  DynamicData &data = dynamic_data();
  ZV_context *main_context = get_machine().context_;
  OwnedContext sub;
  (void)solve_subproblem(data, sub, [this](ZV_context *clone) {
    setSubproblemMode(clone, kHeuristicSubproblemMode);
    if (point_ != nullptr) (void)ZV_set_var_primal_init_values_all(clone, point_.get());
    (void)ZV_set_int_param(clone, ZV_PARAM_MIP_METHOD, ZV_MIP_METHOD_MISQP);
    (void)ZV_set_int_param(clone, ZV_PARAM_MIP_HEUR_MISQP, kOff);
  });
  if (has_mip_incumbent(sub.context))
    data.solutions.push_back(std::make_shared<Solution>(main_context, sub.context, "MISQ", 0));
  publish(data, HEURISTIC_MISQP);
  free_context(sub.context);
}

std::unique_ptr<ZorvanTask> new_misqp_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *context) {
  return std::make_unique<MisqpTask>(creator, std::move(node), cutting_plane_round, context);
}

}  // namespace zorvan
