// The strong-branching evaluation of one candidate: the down and the up
// branch of the node's relaxation, each solved from the node's point on a
// fresh sub-problem. Outcomes: a value and gain per branch, an infeasible
// branch (proved by its solve) or an unresolved one; a machine stop leaves
// the result unevaluated; a sub-solve out of memory throws ZvFatalError -503.
#include "minlp/branching/strong_branching_evaluation.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/return_codes.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/heuristic_task.h"
#include "minlp/nodes/free_context.h"
#include "minlp/nodes/node_nlpbb.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Codes of a solve that proved its problem infeasible.
constexpr int kFirstInfeasibleCode = -200;
constexpr int kLastInfeasibleCode = -205;
constexpr std::int32_t kOutsubYes = 1;
constexpr int kOutOfMemory = -503;

struct Branch {
  double value = 0.0;
  double gain = 0.0;
  bool infeasible = false;
  bool unresolved = false;
};

void require(int code, const char *call) {
  if (code != 0) throw std::runtime_error(std::string("Failed in strong branching (") + call + ")");
}

// The branch's edit of a fresh sub-problem: the log line, every variable
// continuous, the new bound, the node's point as start.
void restrict_branch(ZV_context *zc, const ZV_context *host, const std::vector<double> &point, std::int32_t j,
                     bool up) {
  const double x = point[static_cast<std::size_t>(j)];
  if (host->options.mip_outsub == kOutsubYes) {
    const double lo = zc->app_xLoTight != nullptr ? zc->app_xLoTight[j] : zc->app_xLoBnds[j];
    const double hi = zc->app_xUpTight != nullptr ? zc->app_xUpTight[j] : zc->app_xUpBnds[j];
    logMessage(zc,
               up ? "--- Strong branching evaluation: Up branch estimate: %.17g <= x%d <= %.17g (=%.17g)\n"
                  : "--- Strong branching evaluation: Down branch estimate: %.17g <= x%d <= %.17g (=%.17g)\n",
               lo, j, hi, x);
  }
  relax_integrality(zc);
  if (up) {
    require(ZV_set_var_lobnd(zc, j, std::ceil(x)), "ZV_set_var_lobnd");
  } else {
    require(ZV_set_var_upbnd(zc, j, std::floor(x)), "ZV_set_var_upbnd");
  }
  require(ZV_set_var_primal_init_values_all(zc, point.data()), "ZV_set_var_primal_init_values_all");
}

// One branch; false after a stop that cuts sub-solves short.
bool evaluate_branch(ZorvanTask::DynamicData &data, const std::vector<double> &point, std::int32_t j, bool up, double z,
                     Branch &out) {
  MachineGlobalData &machine = data.task->get_machine();
  ZV_context *host = machine.context_;
  OwnedContext sub;
  const int rc = solve_subproblem(data, sub, [&](ZV_context *zc) { restrict_branch(zc, host, point, j, up); });
  // Only the stops that cut sub-solves short end the evaluation: the other
  // stop rules let a running task finish, so its result does not depend on
  // when the stop came.
  if (sub_solve_must_stop(data)) return false;
  // A sub-solve out of memory ends the task as out of memory, as a node does.
  if (rc == kOutOfMemory) throw ZvFatalError{kOutOfMemory};
  ZV_context *zc = sub.context;
  switch (classify_strong_branch(rc)) {
    case StrongBranchOutcome::usable:
      out.value = zc->app_f;
      (void)ZV_get_obj_value(zc, &out.value);
      out.gain = out.value - z;
      restore_variable_types(zc);
      if (count_fractional_integers(zc) == 0) data.solutions.push_back(std::make_shared<Solution>(host, zc, "SB", 0));
      break;
    case StrongBranchOutcome::infeasible:
      out.infeasible = true;
      out.value = minimises(host) ? host->options.objrange : -host->options.objrange;
      break;
    case StrongBranchOutcome::unresolved:
      out.unresolved = true;
      out.value = z;
      break;
  }
  sub.replace(nullptr);
  return true;
}

}  // namespace

StrongBranchOutcome classify_strong_branch(int return_code) {
  if (is_feasible_point_code(return_code)) return StrongBranchOutcome::usable;
  if (return_code <= kFirstInfeasibleCode && return_code >= kLastInfeasibleCode) return StrongBranchOutcome::infeasible;
  return StrongBranchOutcome::unresolved;
}

StrongBranchingResult strong_branching_evaluation(ZorvanTask::DynamicData &data, const double *point, std::int64_t j) {
  ZV_context *host = data.task->get_machine().context_;
  if (j < 0 || j >= host->app_n)
    throw std::out_of_range("Variable index '" + std::to_string(j) + "' out of range [0" + std::to_string(host->app_n) +
                            "].");
  const std::vector<double> start(point, point + host->app_n);
  const double z = static_cast<const NodeNLPBB &>(*data.task->get_node()).relaxation_value;
  const auto index = static_cast<std::int32_t>(j);
  StrongBranchingResult result;
  Branch down, up;
  if (!evaluate_branch(data, start, index, false, z, down)) return result;
  if (!evaluate_branch(data, start, index, true, z, up)) return result;
  result.evaluated = true;
  result.down_value = down.value;
  result.down_gain = down.gain;
  result.down_infeasible = down.infeasible;
  result.down_unresolved = down.unresolved;
  result.up_value = up.value;
  result.up_gain = up.gain;
  result.up_infeasible = up.infeasible;
  result.up_unresolved = up.unresolved;
  return result;
}

}  // namespace zorvan
