// The host's lazy constraints at a solved node: every row the routine adds
// becomes a lazy-constraint cut, filed with the pass's cuts as the node's
// next cut round, and the node goes on in a new pass that starts at the
// solved point. Without new rows, or once the relaxation solve settled the
// routine's rows, the pass goes on.
#include <memory>

#include "context/context.h"
#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/nodes/node_road.h"

namespace zorvan {

bool run_node_lazy_constraints(NodeTask &task, NodeTaskDynamicData &data, ZV_context *solved,
                               const CutList &cuts) {
  ZV_context *main_context = task.get_machine().context_;
  if (main_context->mipLazyConsCallback == nullptr || data.lazy_rows_settled) return false;
  const std::int32_t rows_before = solved->app_m;
  data.callback_seconds += call_lazy_constraint_routine(main_context, solved, "NodeTask");
  if (solved->app_m <= rows_before) return false;
  CutList next_round = cuts;
  for (std::int32_t row = rows_before; row < solved->app_m; ++row) {
    auto cut = std::make_shared<const Cut>(solved, row, CUT_LAZY_CONSTRAINT);
    data.callback_cuts.push_back(cut);
    next_round.push_back(std::move(cut));
  }
  task.get_node_shared()->add_cut_pass(std::move(next_round));
  task.add_task(std::make_unique<NodeTask>(task, task.get_node_shared(), task.parameters.cutting_plane_round + 1,
                                           solved->app_x, 0));
  data.counts_as_node = false;
  return true;
}

}  // namespace zorvan
