// The shared pieces of the mixed-integer sub-solves of the heuristics: the
// cutoff from the best feasible solution known when the task started, the
// sub-search's common options, and the solve loop with its lazy-constraint
// check. A sub-search without an incumbent ends the loop: its point is no
// solution, and checking lazy constraints there could add rows without end.
#include "minlp/heuristics/sub_mip.h"

#include <stdexcept>

#include "context/context.h"
#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/driver/time_stamp_data.h"

namespace zorvan {

namespace {

constexpr std::int32_t kMinimise = 0;
constexpr std::int32_t kMaximise = 1;
constexpr int kLazyCheckAsSolved = 0;
constexpr int kOff = 0;

}  // namespace

const Solution *best_known_solution(const ZorvanTask::DynamicData &data) {
  return best_of(*static_cast<const TimeStampData &>(*data.time_stamp_data).solution_pool_);
}

void set_sub_mip_cutoff(ZV_context *sub, const Solution *best, const std::string &heuristic) {
  if (best == nullptr || !best->feasible) return;
  const double f = best->objective;
  const double c = sub->options.mip_cutoff;
  const bool unset = c >= sub->options.objrange;
  const bool worse = (sub->objGoal == kMinimise && c > f) || (sub->objGoal == kMaximise && f > c);
  if (!unset && !worse) return;
  if (ZV_set_double_param(sub, ZV_PARAM_MIP_CUTOFF, f) != 0)
    throw std::runtime_error("Failed to set cutoff in " + heuristic + ".");
}

void set_sub_mip_common_options(ZV_context *sub, const ZV_context *main_context) {
  const SolverOptions &o = main_context->options;
  if (main_context->pre_isLinear == 1) {
    (void)ZV_set_int_param(sub, ZV_PARAM_MIP_ROOT_LPALG, o.mip_node_lpalg);
  } else {
    (void)ZV_set_int_param(sub, ZV_PARAM_MIP_ROOT_NLPALG, o.mip_node_nlpalg);
  }
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_DEBUG, ZV_MIP_DEBUG_NONE);
  // A sub-search carries the host's MIP start and options: with its own
  // RENS and RINS it would open the same neighbourhood again, level below
  // level, without end.
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_HEUR_LNS, kOff);
}

bool has_mip_incumbent(ZV_context *sub) {
  double objective = 0.0;
  return ZV_get_mip_incumbent_obj(sub, &objective) == 0;
}

bool solve_sub_mip(ZorvanTask::DynamicData &data, OwnedContext &sub, const SubproblemEdit &edit) {
  ZV_context *main_context = data.task->get_machine().context_;
  LazyRounds lazy;
  for (;;) {
    ZV_context *built = nullptr;
    build_context(built, data, SubproblemOptions{});
    sub.replace(built);
    if (edit) edit(sub.context);
    (void)ZV_solve(sub.context);
    ZorvanTask::add_nlp_statistics(data, sub.context);
    if (!has_mip_incumbent(sub.context)) return false;
    if (lazy.point_stands(main_context, sub.context, kLazyCheckAsSolved, data)) return true;
  }
}

}  // namespace zorvan
