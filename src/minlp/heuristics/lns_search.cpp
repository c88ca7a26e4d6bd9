// RENS and RINS runs: the neighbourhood, the start point, the sub-search
// options and the cutoff on a fresh sub-problem, then the mixed-integer
// sub-solve; its incumbent, when it holds one, is the run's solution.
#include "minlp/heuristics/lns_search.h"

#include <memory>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/sub_mip.h"
#include "minlp/nodes/free_context.h"

namespace zorvan {

namespace {

// Stop at the first integer-feasible point.
void set_search_options(ZV_context *sub, const ZV_context *main_context, Counter max_nodes) {
  set_sub_mip_search_options(sub, main_context, max_nodes);
  (void)ZV_set_int_param(sub, ZV_PARAM_MIP_TERMINATE, ZV_MIP_TERMINATE_FEASIBLE);
}

}  // namespace

void run_neighbourhood_search(ZorvanTask::DynamicData &data, const Neighbourhood &neighbourhood, const double *point,
                              Counter max_nodes, const std::string &code) {
  ZV_context *main_context = data.task->get_machine().context_;
  OwnedContext sub;
  const bool found = solve_sub_mip(data, sub, [&](ZV_context *clone) {
    neighbourhood(clone);
    (void)ZV_set_var_primal_init_values_all(clone, point);
    set_search_options(clone, main_context, max_nodes);
    set_sub_mip_cutoff(clone, best_known_solution(data), code);
  });
  if (found) data.solutions.push_back(sub_mip_solution(main_context, sub.context, code));
}

}  // namespace zorvan
