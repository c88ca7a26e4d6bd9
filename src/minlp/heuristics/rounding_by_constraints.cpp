// The constraint-directed rounding step: one evaluation of constraints and
// Jacobian at x; every constraint within one per cent (relative to
// max(1, |bound|)) of a finite bound votes with its normalised gradient
// entries, up for a lower bound and down for an upper one; each pending
// variable follows the sign of its total vote, ties to the nearest integer.
// A failed evaluation leaves the state as it was and answers false.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "context/context.h"
#include "minlp/driver/point_evaluation.h"
#include "minlp/heuristics/rounding_steps.h"
#include "minlp/nodes/node_helpers.h"

namespace zorvan {
namespace rounding {

namespace {

// A constraint this close to a bound, relative to max(1, |bound|), votes.
constexpr double kNearlyActiveFraction = 0.01;

bool near_bound(double distance, double bound) {
  return distance <= kNearlyActiveFraction * std::max(1.0, std::fabs(bound));
}

}  // namespace

bool round_pending_by_constraints(ZV_context *zc, RoundingState &state, const double *x) {
  const std::int32_t n = zc->app_n;
  const std::int32_t m = zc->app_m;
  const std::size_t nnz = static_cast<std::size_t>(zc->app_nnzJ);
  std::vector<double> point(x, x + n);
  std::vector<double> c(static_cast<std::size_t>(m));
  std::vector<double> gradient(static_cast<std::size_t>(n));
  std::vector<double> jacobian(nnz);
  double objective = 0.0;
  if (evaluate_model_derivatives_at(zc, point.data(), &objective, c.data(), gradient.data(), jacobian.data()) != 0)
    return false;

  std::vector<double> row_norm(static_cast<std::size_t>(m), 0.0);
  for (std::size_t k = 0; k < nnz; ++k) row_norm[static_cast<std::size_t>(zc->app_jacIndexCons[k])] += jacobian[k] * jacobian[k];
  for (double &norm : row_norm) norm = std::sqrt(norm);

  const double range = zc->options.bndrange;
  std::vector<double> score(static_cast<std::size_t>(n), 0.0);
  for (std::size_t k = 0; k < nnz; ++k) {
    const std::int32_t i = zc->app_jacIndexCons[k];
    const std::size_t j = static_cast<std::size_t>(zc->app_jacIndexVars[k]);
    const double norm = row_norm[static_cast<std::size_t>(i)];
    const double w = norm > 0.0 ? jacobian[k] / norm : jacobian[k];
    const double lower = zc->app_cLoBnds[i];
    const double upper = zc->app_cUpBnds[i];
    const double value = c[static_cast<std::size_t>(i)];
    if (lower > -range && near_bound(value - lower, lower)) score[j] += w;
    if (upper < range && near_bound(upper - value, upper)) score[j] -= w;
  }

  const double tol = integer_tolerance(zc);
  for (std::int32_t j = 0; j < n; ++j) {
    if (!state.pending(j)) continue;
    const double s = score[static_cast<std::size_t>(j)];
    state.set(j, s > 0.0 ? round_up(x[j], tol) : s < 0.0 ? round_down(x[j], tol) : round_to_nearest(x[j]));
  }
  return true;
}

}  // namespace rounding
}  // namespace zorvan
