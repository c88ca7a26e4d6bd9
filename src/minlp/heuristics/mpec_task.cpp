// The MPEC task: the node's problem solved once more as a continuous
// problem with its binaries written as complementarity constraints
// (mip_intvar_strategy 2) by the direct interior-point method; a feasible
// point is an "MPEC" solution. Every run publishes one call and, with
// out_jsoninfo, one record in the "MPEC" array.
#include "minlp/heuristics/mpec_task.h"

#include <utility>

#include "context/alloc.h"
#include "context/context.h"
#include "context/subproblem_state.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/machine_global_data.h"

namespace zorvan {

namespace {

constexpr int kDirectInteriorPoint = 1;

}  // namespace

MpecTask::MpecTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                   ZV_context *solved)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "_mpec", "MPEC"),
      point_(copy_variable_vector(get_machine().context_, solved->app_x)) {}

void MpecTask::run_task() {
  DynamicData &data = dynamic_data();
  const ZV_context *main_context = get_machine().context_;
  OwnedContext sub;
  const int code = solve_subproblem(data, sub, [this, main_context](ZV_context *clone) {
    setSubproblemMode(clone, kHeuristicSubproblemMode);
    (void)ZV_set_var_primal_init_values_all(clone, point_.get());
    if (clone->app_xTypeSaved != nullptr) freeInts(&clone->app_xTypeSaved);
    (void)ZV_set_int_param(clone, ZV_PARAM_MIP_INTVAR_STRATEGY, ZV_MIP_INTVAR_STRATEGY_MPEC);
    (void)ZV_set_int_param(clone, ZV_PARAM_NLP_ALGORITHM, kDirectInteriorPoint);
    if (main_context->options.presolve != clone->options.presolve)
      (void)ZV_set_int_param(clone, ZV_PARAM_PRESOLVE, main_context->options.presolve);
  });
  record_if_feasible(data, sub.context, code, "MPEC");
  publish(data, HEURISTIC_MPEC, {"MPEC"});
  free_context(sub.context);
}

std::unique_ptr<ZorvanTask> new_mpec_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                          Counter cutting_plane_round, ZV_context *solved) {
  return std::make_unique<MpecTask>(creator, std::move(node), cutting_plane_round, solved);
}

}  // namespace zorvan
