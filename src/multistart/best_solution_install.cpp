// The best solutions of a time stamp into the user's context: the best of
// the optimal pool (else of the base pool) as the context's solution, and the
// best of the base pool as its best-feasible record when it is feasible.
// Empty pools leave the context as it was.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "context/context.h"
#include "minlp/driver/solution_install.h"
#include "multistart/machine_global_data.h"
#include "solve/iterates.h"

namespace zorvan {
namespace multistart {

namespace {

// The multipliers in the context's layout: constraints first, then bounds;
// a part the solution lacks is zero.
std::vector<double> context_multipliers(const ZV_context *zc, const Solution &solution) {
  const auto n = static_cast<std::size_t>(zc->app_n);
  const auto m = static_cast<std::size_t>(zc->app_m);
  std::vector<double> lambda(m + n, 0.0);
  if (solution.constraint_multipliers.size() >= m)
    std::copy(solution.constraint_multipliers.begin(), solution.constraint_multipliers.begin() + m, lambda.begin());
  if (solution.variable_multipliers.size() >= n)
    std::copy(solution.variable_multipliers.begin(), solution.variable_multipliers.begin() + n, lambda.begin() + m);
  return lambda;
}

}  // namespace

void MachineGlobalData::install_best_solution(TimeStampData &data) {
  const Solution *best = best_of(data.optimal_pool_);
  if (best == nullptr) best = best_of(*data.solution_pool_);
  if (best == nullptr) return;
  // An incumbent is a feasible integer point; an infeasible best is not one.
  if (context_->integerModel != 0 && best->feasible) install_incumbent(context_, *best);
  install_solution_values(context_, *best);
  // The sub-solves read the flag for their time-limit code meanwhile.
  if (best->feasible) __atomic_store_n(&context_->msFeasibleFound, 1, __ATOMIC_RELEASE);
}

void MachineGlobalData::install_best_feasible(TimeStampData &data) {
  const Solution *best = best_of(*data.solution_pool_);
  if (best == nullptr || !best->feasible) return;
  const std::vector<double> lambda = context_multipliers(context_, *best);
  recordBestIterate(context_, 1, best->x.data(), lambda.data(), best->constraint_values.data(),
                    best->absolute_feasibility_error, best->absolute_optimality_error, best->objective);
}

}  // namespace multistart
}  // namespace zorvan
