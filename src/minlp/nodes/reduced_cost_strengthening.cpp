// Reduced-cost bound strengthening at a node. With the gap between the
// cutoff and the relaxation's value in the minimised, unscaled objective, an
// integer variable at its lower bound with reduced cost rc < 0 may rise by at
// most gap / -rc units before the relaxation reaches the cutoff, one at its
// upper bound with rc > 0 fall by at most gap / rc; the whole units left
// bound it. A cutoff below the relaxation and a wrong-signed reduced cost
// are inconsistencies (logic errors).
#include "minlp/nodes/reduced_cost_strengthening.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/reduced_cost.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/unscaled_presolved.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Floor and relative factor of the tolerance on reduced costs and on the gap.
constexpr double kTolerance = 1e-6;

// What every variable's test reads: the relaxation, its objective f, the
// cutoff in the same units, their gap and the tolerances.
struct Gap {
  double cutoff;
  double objective;
  double value;
  double tol;
  double integer_tol;
  double presolve_tol;
};

struct FoundBounds {
  std::vector<BoundChange> lower;
  std::vector<BoundChange> upper;
};

std::string sign_error(std::int32_t i, double lo, double x, double up, double rc, const Gap &gap) {
  return "reduced_costs - variable_id: " + std::to_string(i) + "; lb: " + format_fixed(lo) + "; x: " +
         format_fixed(x) + "; ub: " + format_fixed(up) + "; rc: " + format_fixed(rc) + "; relobj: " +
         format_fixed(gap.objective) + "; tol: " + format_fixed(gap.tol) + "; cutoff: " + format_fixed(gap.cutoff) +
         ".";
}

bool removed_by_presolve(const ZV_context *solved, std::int32_t i) {
  return solved->app_xPresolveRemoved != nullptr && solved->app_xPresolveRemoved[i] != 0;
}

std::int32_t presolved_index(const ZV_context *solved, std::int32_t i) {
  const std::int32_t e = solved->app_xPresolveMap != nullptr ? solved->app_xPresolveMap[i] : i;
  if (e < 0 || e >= solved->pre_n)
    throw std::logic_error("reduced_costs - variable_id: " + std::to_string(i) + " has presolved index " +
                           std::to_string(e) + " of " + std::to_string(solved->pre_n) + ".");
  return e;
}

// The new bounds of the kept, unfixed integer variable i.
void strengthen_variable(ZV_context *solved, const UnscaledPresolved &p, const Gap &gap, std::int32_t i,
                         FoundBounds &found) {
  const std::int32_t e = presolved_index(solved, i);
  const double lo = p.lower(e), up = p.upper(e), x = p.x(e);
  if (lo == up) return;
  const double rc = get_reduced_cost(solved, e);
  const double range = std::round(up - lo);
  if (std::fabs(rc) < gap.tol) return;
  if (std::fabs(x - lo) <= gap.integer_tol) {
    if (rc > gap.tol) throw std::logic_error(sign_error(i, lo, x, up, rc, gap));
    const double u = gap.value / -rc;
    if (range > u) {
      double k = std::ceil(u - gap.presolve_tol) - 1.0;
      // A positive gap smaller than presolve_tol units of rc still allows
      // the bound itself; one unit below it would make the node infeasible.
      if (gap.value > 0.0) k = std::max(k, 0.0);
      const double bound = lo + k;
      if (up > bound && bound < solved->app_xUpBnds[i]) found.upper.emplace_back(i, bound);
    }
  }
  if (std::fabs(x - up) <= gap.integer_tol) {
    if (rc < -gap.tol) throw std::logic_error(sign_error(i, lo, x, up, rc, gap));
    const double o = gap.value / rc;
    if (range > o) {
      const double bound = up - (std::ceil(o) - 1.0);
      if (bound > lo && bound > solved->app_xLoBnds[i]) found.lower.emplace_back(i, bound);
    }
  }
}

void strengthen_variables(ZV_context *main_context, ZV_context *solved, const Gap &gap, FoundBounds &found) {
  const UnscaledPresolved p(solved);
  for (std::int32_t i = 0; i < solved->app_n; ++i) {
    if (main_context->app_xType == nullptr || !is_integer_type(main_context->app_xType[i])) continue;
    if (is_variable_fixed(solved, i) || removed_by_presolve(solved, i)) continue;
    strengthen_variable(solved, p, gap, i, found);
  }
}

}  // namespace

void strengthen_bounds_by_reduced_costs(ZV_context *main_context, NodeNLPBB &node, ZV_context *solved,
                                        double cutoff) {
  const SolverOptions &o = solved->options;
  if (!(std::fabs(cutoff) <= o.objrange)) return;
  if (main_context->app_n != solved->app_n)
    throw std::logic_error("reduced_costs - the sub-problem has " + std::to_string(solved->app_n) +
                           " variables, the main context " + std::to_string(main_context->app_n) + ".");
  Gap gap;
  gap.cutoff = minimises(solved) ? cutoff : -cutoff;
  gap.objective = UnscaledPresolved(solved).objective();
  gap.tol = std::max(kTolerance, kTolerance * std::fabs(gap.objective));
  gap.value = gap.cutoff - gap.objective;
  gap.integer_tol = o.mip_integer_tol;
  gap.presolve_tol = o.presolve_tol;
  if (gap.value < -gap.tol)
    throw std::logic_error("reduced_costs - cutoff_pre: " + format_fixed(gap.cutoff) +
                           "; pre_objValue: " + format_fixed(gap.objective));
  FoundBounds found;
  try {
    strengthen_variables(main_context, solved, gap, found);
  } catch (...) {
    node.add_rc_bounds(found.lower, found.upper);
    throw;
  }
  const std::size_t count = found.lower.size() + found.upper.size();
  if (count == 0) return;
  node.add_rc_bounds(found.lower, found.upper);
  logMessage(solved, "Reduced cost strengthened %lld variable bounds.\n", static_cast<long long>(count));
}

void NodeTask::strengthen_bounds_by_reduced_costs(ZV_context *solved, double cutoff) {
  auto *node = dynamic_cast<NodeNLPBB *>(get_node());
  if (node == nullptr) throw std::logic_error("strengthen_bounds_by_reduced_costs: the task has no node.");
  zorvan::strengthen_bounds_by_reduced_costs(get_machine().context_, *node, solved, cutoff);
}

}  // namespace zorvan
