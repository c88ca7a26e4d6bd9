// The best feasible solution of the current time stamp into the solved
// problem's context: the MIP incumbent, and at the end of the run the
// solution itself with its multipliers, constraint values and errors.
#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/solution_install.h"

namespace zorvan {

void MachineGlobalData::export_incumbent(bool final) {
  const Solution *best = best_of(*get_current_time_stamp_data().solution_pool_);
  if (best == nullptr || !best->feasible) return;
  install_incumbent(context_, *best);
  if (!final) return;
  install_solution_values(context_, *best);
  context_->pointIsFeasible = 1;
}

}  // namespace zorvan
