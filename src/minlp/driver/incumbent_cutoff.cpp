// The cutoff a node must beat: the better of the two time stamps' cutoffs,
// tightened below (minimising) or above (maximising) a new best feasible
// solution by the absolute and relative cutoff tolerances, and to the next
// integer value when the objective is integral.
#include <algorithm>
#include <cmath>

#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/solution.h"

namespace zorvan {

namespace {

// An integral objective must improve by almost one unit: below round(f) - 1
// plus this margin when minimising, above round(f) plus this reach when
// maximising.
constexpr double kIntegralCutoffMargin = 1e-6;
constexpr double kIntegralCutoffReach = 0.999999;

constexpr std::int32_t kMinimise = 0;
constexpr std::int32_t kMaximise = 1;

}  // namespace

void MachineGlobalData::update_cutoff(TimeStampData &cur, TimeStampData &next) {
  const std::int32_t goal = context_->objGoal;
  double c = minimises(context_) ? std::min(cur.cutoff, next.cutoff) : std::max(cur.cutoff, next.cutoff);
  const Solution *best = best_of(*next.solution_pool_);
  if (best != nullptr && best->feasible) {
    const double f = best->objective;
    const double a = context_->options.mip_cutoff_abs;
    const double r = context_->options.mip_cutoff_rel;
    if (goal == kMinimise && f < c) {
      c = std::min({c, f - a, (1.0 - r) * f});
      if (is_objective_integral(context_)) c = std::min(c, std::round(f) - 1.0 + kIntegralCutoffMargin);
    } else if (goal == kMaximise && f > c) {
      c = std::max({c, f + a, (1.0 + r) * f});
      if (is_objective_integral(context_)) c = std::max(c, std::round(f) + kIntegralCutoffReach);
    }
  }
  next.cutoff = c;
}

}  // namespace zorvan
