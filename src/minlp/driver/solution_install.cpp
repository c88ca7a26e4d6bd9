// The copies of a solution into the result members of a context.
#include "minlp/driver/solution_install.h"

#include <algorithm>
#include <cstddef>

#include "context/alloc.h"
#include "context/context.h"

namespace zorvan {

namespace {

// The first count values of from into to (nothing when from has fewer).
void copy_values(const std::vector<double> &from, std::size_t count, double *to) {
  // Too short a source, such as the empty vector of a solution without that part, leaves the old
  // values in the target instead of reading past the end.
  if (to == nullptr || from.size() < count) return;
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count), to);
}

}  // namespace

void install_incumbent(ZV_context *zc, const Solution &solution) {
  const auto n = static_cast<std::size_t>(zc->app_n);
  // The array is allocated once and overwritten by each later incumbent.
  if (zc->app_xMipIncumbent == nullptr) allocDoubles(zc, &zc->app_xMipIncumbent, n + 1);
  zc->mipIncumbentFound = 1;
  zc->mipIncumbentObj = solution.objective;
  copy_values(solution.x, n, zc->app_xMipIncumbent);
}

void install_solution_values(ZV_context *zc, const Solution &solution) {
  const auto n = static_cast<std::size_t>(zc->app_n);
  const auto m = static_cast<std::size_t>(zc->app_m);
  zc->app_f = solution.objective;
  copy_values(solution.x, n, zc->app_x);
  if (zc->app_l != nullptr) {
    if (!solution.constraint_multipliers.empty()) copy_values(solution.constraint_multipliers, m, zc->app_l);
    // The variable multipliers follow the m constraint multipliers: with m = 3 and n = 2 they go
    // to app_l[3] and app_l[4]. A part the solution lacks keeps what app_l held before.
    if (!solution.variable_multipliers.empty()) copy_values(solution.variable_multipliers, n, zc->app_l + m);
  }
  if (m > 0) copy_values(solution.constraint_values, m, zc->app_c);
  // The errors and the scale are copied as stored in the solution, not computed again from the
  // values above.
  zc->absFeasError = solution.absolute_feasibility_error;
  zc->absOptError = solution.absolute_optimality_error;
  zc->optErrorScale = solution.optimality_scale;
}

}  // namespace zorvan
