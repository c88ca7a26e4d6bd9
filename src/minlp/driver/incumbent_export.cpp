// The best feasible solution of the current time stamp into the solved
// problem's context: the MIP incumbent, and at the end of the run the
// solution itself with its multipliers, constraint values and errors.
#include <algorithm>
#include <cstddef>

#include "context/alloc.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"

namespace zorvan {

namespace {

// The first count values of from into to (nothing when from has fewer).
void copy_values(const std::vector<double> &from, std::size_t count, double *to) {
  if (to == nullptr || from.size() < count) return;
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count), to);
}

}  // namespace

void MachineGlobalData::export_incumbent(bool final) {
  const auto &solutions = get_current_time_stamp_data().solution_pool_->get_solutions();
  if (solutions.empty()) return;
  const auto &best = static_cast<const Solution &>(**solutions.begin());
  if (!best.feasible) return;
  ZV_context *zc = context_;
  const auto n = static_cast<std::size_t>(zc->app_n);
  const auto m = static_cast<std::size_t>(zc->app_m);
  if (zc->app_xMipIncumbent == nullptr) allocDoubles(zc, &zc->app_xMipIncumbent, n + 1);
  zc->mipIncumbentFound = 1;
  zc->mipIncumbentObj = best.objective;
  copy_values(best.x, n, zc->app_xMipIncumbent);
  if (!final) return;
  zc->app_f = best.objective;
  copy_values(best.x, n, zc->app_x);
  if (zc->app_l != nullptr) {
    if (!best.constraint_multipliers.empty()) copy_values(best.constraint_multipliers, m, zc->app_l);
    if (!best.variable_multipliers.empty()) copy_values(best.variable_multipliers, n, zc->app_l + m);
  }
  copy_values(best.constraint_values, m, zc->app_c);
  zc->absFeasError = best.absolute_feasibility_error;
  zc->absOptError = best.absolute_optimality_error;
  zc->optErrorScale = best.optimality_scale;
  zc->pointIsFeasible = 1;
}

}  // namespace zorvan
