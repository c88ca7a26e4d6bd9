// The shared pieces of the mixed-integer sub-solves of the heuristics: the
// cutoff from the best feasible solution known when the task started, the
// sub-search's common options, and the solve loop with its lazy-constraint
// check. A sub-search without an incumbent ends the loop: its point is no
// solution, and checking lazy constraints there could add rows without end.
#include "minlp/heuristics/sub_mip.h"

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "context/context.h"
#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/sub_solve_work.h"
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

void set_sub_mip_search_options(ZV_context *sub, const ZV_context *main_context, Counter max_nodes) {
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_MOSTFRAC);
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_RESTART, kOff);
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_HEUR_FEASPUMP, kOff);
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_HEUR_MISQP, kOff);
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_MAXNODES, static_cast<int>(max_nodes));
  set_sub_mip_common_options(sub, main_context);
}

void set_improvement_search_options(ZV_context *sub, const ZV_context *main_context, Counter max_nodes) {
  for (const int cuts : {ZV_PARAM_MIP_CLIQUE, ZV_PARAM_MIP_KNAPSACK, ZV_PARAM_MIP_MIR, ZV_PARAM_MIP_ZEROHALF})
    (void)ZV_set_int_param(sub, cuts, kOff);
  set_sub_mip_search_options(sub, main_context, max_nodes);
}

std::shared_ptr<Solution> sub_mip_solution(ZV_context *main_context, ZV_context *sub, const std::string &code) {
  auto solution = std::make_shared<Solution>(main_context, sub, code, 0);
  const auto n = static_cast<std::size_t>(main_context->app_n);
  const auto m = static_cast<std::size_t>(main_context->app_m);
  if (solution->x.size() == n && solution->constraint_values.size() <= m) return solution;
  solution->x.resize(n);
  solution->variable_multipliers.resize(n);
  if (solution->constraint_values.size() > m) {
    solution->constraint_values.resize(m);
    solution->constraint_multipliers.resize(m);
  }
  solution->update_feasible();
  return solution;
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
    const int code = ZV_solve(sub.context);
    ZorvanTask::add_nlp_statistics(data, sub.context);
    stop_if_host_stopped(data, code);
    if (!has_mip_incumbent(sub.context)) return false;
    if (lazy.point_stands(main_context, sub.context, kLazyCheckAsSolved, data)) return true;
  }
}

}  // namespace zorvan
