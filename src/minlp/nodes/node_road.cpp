// One pass over a node: the early finishes, the relaxation solve, bound
// tightening, the judgement of the outcome (infeasible, inconclusive, pruned,
// leaf, or open), the host's lazy constraints, the node bound and the
// pseudo-cost sample, and for an open node its next cutting-plane pass or
// the branching into children. Every way out but an exception ends with finish.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "context/clone.h"
#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/return_codes.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/heuristics/node_rounding.h"
#include "minlp/nodes/node_helpers.h"
#include "minlp/nodes/node_lp_relaxation.h"
#include "minlp/nodes/node_road.h"
#include "minlp/nodes/sub_solve_checks.h"
#include "output/message.h"

namespace zorvan {

namespace {

constexpr Counter kLastCutPass = 99;
constexpr Counter kDefaultMultistartLimit = 200;
constexpr Counter kRestartOpenNodes = 101;  // open nodes before a restart is considered
constexpr Counter kRestartNodeFactor = 4;
constexpr double kRetryPriorityFactor = 1.1;
constexpr double kConvexityGap = 0.001;  // absolute and relative signs of non-convexity
// An integral objective's bound is rounded only past this relative noise.
constexpr double kIntegralBoundNoise = 1e-6;
constexpr int kOutOfMemory = -503;
constexpr int kUnbounded = -300;
constexpr int kUnboundedOrInfeasible = -301;
constexpr int kUserStop = -504;
constexpr int kTimeLimitInfeasible = -411;
constexpr int kTimeLimitFeasible = -401;
// A point or objective that is not a number: the solve failed to evaluate.
constexpr int kEvaluationError = -502;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A further cutting-plane pass needs the last one to have moved the
// relaxation value by this much relative to max(|R0|, kMinGainScale).
constexpr double kMinCutGain = 1e-4;
constexpr double kMinGainScale = 1e-6;
constexpr std::size_t kReservedCutPasses = 100;

bool is_power_of_two(std::int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

bool first_search(Counter restart, const ZV_context *main_context) {
  const bool restarting = main_context->options.mip_restart == ZV_MIP_RESTART_ON;
  return (restart == 0 && restarting) || (restart == 1 && !restarting);
}

// The worst bound: the node is closed.
double closed_bound(bool minimising) { return minimising ? kInfinity : -kInfinity; }

}  // namespace

double integral_node_bound(double v, bool minimising) {
  const double noise = kIntegralBoundNoise * std::max(1.0, std::fabs(v));
  return minimising ? std::ceil(v - noise) : std::floor(v + noise);
}

namespace {

// The state of one pass that its steps share.
struct Pass {
  NodeTask &task;
  NodeTaskDynamicData &data;
  const TimeStampData &stamp;
  ZV_context *main_context;
  NodeNLPBB &node;
  Counter round;
  Counter pass;  // p = round + 1
  Counter restart;
  bool minimising;
  Counter ms_limit;
  std::shared_ptr<Solution> incumbent;  // the pass's best known solution, or empty
  NodeSubContext sub;
  CutList cuts;

  void set_bound(double value) {
    const std::lock_guard<std::mutex> lock(node.mutex_);
    node.bound = value;
  }
  double bound() const {
    const std::lock_guard<std::mutex> lock(node.mutex_);
    return node.bound;
  }
  bool multistart_allowed() const {
    return main_context->options.mip_multistart == ZV_MIP_MULTISTART_ON && restart == 0 &&
           stamp.convexity_status != 1 && task.multi_start_solve_id_ + 1 < ms_limit;
  }
  void retry(double priority) {
    node.priority_value = priority;
    create_multistart_retry(task, data, sub.context);
  }
  void add_leaf() {
    auto leaf = std::make_shared<Solution>(main_context, sub.context, "LEAF", 0);
    if (!incumbent || leaf->is_better_than(*incumbent)) incumbent = leaf;
    data.solutions.push_back(std::move(leaf));
  }
  void branch() {
    BranchingDecisions decisions = task.branch(data, sub.context);
    task.create_children(data, decisions);
  }
  void branch_into_children() {
    node.add_cut_pass(cuts);
    branch();
  }
};

bool finishes_early(const Pass &s) {
  const SolverOptions &o = s.main_context->options;
  if (o.mip_terminate == ZV_MIP_TERMINATE_HEURISTIC && s.node.depth < s.stamp.max_depth) return true;
  if (s.restart != s.stamp.restart_index) return true;
  const bool prune_tested = o.mip_multistart == ZV_MIP_MULTISTART_OFF || s.restart > 0 || s.stamp.convexity_status == 1;
  if (!prune_tested) return false;
  const double bound = s.bound();
  return s.minimising ? s.stamp.cutoff <= bound : bound <= s.stamp.cutoff;
}

void check_restart_request(Pass &s) {
  if (s.stamp.convexity_status == -1 || s.restart != 0 || s.stamp.open_nodes < kRestartOpenNodes) return;
  ZV_context *root = s.task.get_root_node()->stored_context;
  if (root == nullptr) return;
  if (kRestartNodeFactor * count_fractional_integers(root) < s.stamp.nodes_processed) s.data.restart_requested = true;
}

bool cut_flag(const Pass &s) {
  const SolverOptions &o = s.main_context->options;
  bool flag = s.pass != kLastCutPass;
  if (!(s.node.depth == 0 || is_power_of_two(s.node.depth))) flag = false;
  if (s.pass == 1 && (o.mip_cutting_plane == ZV_MIP_CUTTINGPLANE_NONE ||
                      (o.mip_cutting_plane == ZV_MIP_CUTTINGPLANE_ROOT && !s.task.is_root())))
    flag = false;
  if (s.main_context->pre_isLinear == 1 && (o.act_lpsolver == ZV_ACT_LPSOLVER_CPLEX || o.act_lpsolver == ZV_ACT_LPSOLVER_XPRESS)) flag = false;
  return flag;
}

// Steps after the solve; true when the node goes on (branch).
bool judge(Pass &s, int rc, double v, double r1) {
  ZV_context *zc = s.sub.context;
  const bool linear = s.main_context->pre_isLinear == 1;
  bool conclusive = is_conclusive_code(rc);
  const bool feasible = is_feasible_point_code(rc);
  if (!linear || !conclusive) {
    if (feasible && zc->pre_isLinear != 1) check_feasible_solution_bounds(s.task, zc, rc);
  } else if (feasible) {
    if (!check_reduced_costs(s.task, zc)) {
      logMessage(zc, "Warning: Reduced cost LP check failed.\n");
      conclusive = false;
    }
    if (zc->pre_isLinear != 1) check_feasible_solution_bounds(s.task, zc, rc);
  } else {
    check_infeasible_against_reference(s.task, s.data);
  }
  const bool integral = s.task.is_integer_feasible(zc);
  if (conclusive && !feasible) {
    if (s.task.is_root() && (rc == kUnbounded || rc == kUnboundedOrInfeasible)) s.data.root_relaxation_code = rc;
    s.set_bound(closed_bound(s.minimising));
    if (s.multistart_allowed() && !is_bound_infeasible_code(rc)) s.retry(s.node.priority_value * kRetryPriorityFactor);
    return false;
  }
  if (s.task.is_root() && s.node.stored_context == nullptr) {
    s.node.stored_context = cloneSolverInstance(s.main_context, task_output_callback, nullptr, nullptr,
                                                CLONE_NODE_SUBPROBLEM);
    if (s.node.stored_context == nullptr) throw ZvFatalError{kOutOfMemory};
    (void)copyModelAndParams(zc, s.node.stored_context, 1, linear ? 1 : 0, 0);
  }
  if (!conclusive) {
    if (!integral) {
      s.branch_into_children();
    } else if (feasible) {
      s.add_leaf();
      s.set_bound(closed_bound(s.minimising));
    } else {
      // Closed without a usable solve (an evaluation failure, a limit
      // without a point): the node keeps its inherited bound, so the global
      // bound does not rise past what was proven, and the run says so.
      s.data.closed_without_proof = true;
    }
    return false;
  }
  if (s.main_context->options.mip_multistart == ZV_MIP_MULTISTART_ON && s.stamp.convexity_status == 0) {
    const double d = std::fabs(r1 - v);
    if (s.task.multi_start_solve_id_ > 0 && d > kConvexityGap && d / std::fabs(v) > kConvexityGap)
      s.data.convexity_flag = -1;
    if (s.node.father) {
      double g = v - std::static_pointer_cast<NodeNLPBB>(s.node.father)->relaxation_value;
      if (!minimises(zc)) g = -g;
      if (g < -kConvexityGap && g / std::fabs(v) < -kConvexityGap) s.data.convexity_flag = -1;
    }
  }
  if (run_node_lazy_constraints(s.task, s.data, zc, s.cuts)) return false;
  s.task.record_cut_statistics(s.data, zc, s.cuts);
  const double bound = s.bound();
  if (s.minimising ? v > bound : v < bound)
    s.set_bound(is_objective_integral(zc) ? integral_node_bound(v, s.minimising) : v);
  if (s.pass == 0) {
    if (const auto *decision = dynamic_cast<const BranchingDecisionVariable *>(s.node.branching_decision.get())) {
      const double father_value = std::static_pointer_cast<NodeNLPBB>(s.node.father)->relaxation_value;
      const int direction = decision->upper_bound_ >= decision->value_ ? 1 : 0;
      // A father whose solve failed left no value to measure the change from.
      if (std::isfinite(father_value))
        add_pseudo_cost_sample(s.data.pseudo_cost_increments[static_cast<std::size_t>(decision->variable_)],
                               direction, father_value, v, decision->value_);
    }
  }
  if (s.minimising ? s.stamp.cutoff <= v : v <= s.stamp.cutoff) {
    if (s.multistart_allowed()) s.retry(v);
    return false;
  }
  if (integral) {
    s.add_leaf();
    if (s.multistart_allowed()) s.retry(s.node.priority_value * kRetryPriorityFactor);
    return false;
  }
  return true;
}

// The node's last pass: its cut round for the children, its point for
// later retries, the heuristics of the node, then the branching.
void final_pass(Pass &s) {
  ZV_context *zc = s.sub.context;
  if (s.pass >= 1 && s.task.is_root()) {
    const CutList last = s.node.cut_pass(s.node.cuts_per_pass.size() - 1, s.node.list_sizes());
    for (const auto &cut : last) s.data.cut_statistics[static_cast<std::size_t>(cut->cut_type)].RootActiveEnd += 1;
  }
  s.node.add_cut_pass(s.cuts);
  if (s.task.multi_start_solve_id_ > 0) {
    s.node.stored_point = std::make_unique<double[]>(static_cast<std::size_t>(zc->app_n));
    std::copy(zc->app_x, zc->app_x + zc->app_n, s.node.stored_point.get());
  }
  s.task.schedule_heuristics(s.data, zc, s.incumbent, true);
  s.branch();
}

// The cutting-plane decision: a further pass only while the last one moved
// the relaxation value by a relative kMinCutGain, never on a sub-context
// with variable scalings. True when the pass took the node over (a next
// pass was queued, or the node was found infeasible).
bool run_cut_pass(Pass &s, NodeLpRelaxation &lp, double v, double r0) {
  ZV_context *zc = s.sub.context;
  if (lp.solver_->getNumCols() < 1 || zc->app_xScaleFactors != nullptr || zc->app_xScaleCenters != nullptr)
    return false;
  if (s.pass >= 1) {
    const double gain = s.minimising ? v - r0 : r0 - v;
    if (gain / std::max(std::fabs(r0), kMinGainScale) < kMinCutGain) return false;
  }
  if (s.pass == 0) {
    const std::lock_guard<std::mutex> lock(s.node.mutex_);
    s.node.cuts_per_pass.reserve(kReservedCutPasses);
  }
  s.task.drop_inactive_cuts(zc, s.cuts);
  return s.task.cutting_plane_pass(s.data, zc, *lp.solver_, lp.is_sub_solve_lp_, s.cuts, s.incumbent);
}

// An open node after its judgement: node rounding, the LP relaxation,
// reduced-cost strengthening, the cutting-plane decision, then (unless a
// pass took the node over) the final pass. The LP relaxation may
// wrap the sub-context's own model, so it is released here, before the
// sub-context; only the cutting-plane decision reads it, so it is built only
// when the pass may cut.
void continue_node(Pass &s, int rc, double v, double r0) {
  ZV_context *zc = s.sub.context;
  run_node_rounding(s.task, s.data, zc, s.incumbent, s.data.rounding_nlp_solves, s.data.rounding_successes,
                    s.data.rounding_time);
  NodeLpRelaxation lp;
  if (cut_flag(s)) lp = s.task.make_lp_relaxation(zc);
  if (s.main_context->pre_isLinear == 1 && rc == 0 &&
      (s.main_context->options.mip_reduced_cost_fix & ZV_REDUCED_COST_FIX_ON) != 0)
    s.task.strengthen_bounds_by_reduced_costs(zc, s.stamp.cutoff);
  if (lp.solver_ && run_cut_pass(s, lp, v, r0)) return;
  final_pass(s);
}

}  // namespace

void NodeTask::run_task() {
  MachineGlobalData &machine = get_machine();
  auto &data = static_cast<NodeTaskDynamicData &>(*machine.get_task_dynamic_data(this));
  const auto &stamp = static_cast<const TimeStampData &>(*data.time_stamp_data);
  ZV_context *main_context = machine.context_;
  const SolverOptions &o = main_context->options;
  Pass s{*this,
         data,
         stamp,
         main_context,
         *get_node_shared(),
         parameters.cutting_plane_round,
         parameters.cutting_plane_round + 1,
         get_task_info().restart_index,
         minimises(main_context),
         o.ms_maxsolves > 0 ? Counter{o.ms_maxsolves} : kDefaultMultistartLimit,
         shared_best_of(*stamp.solution_pool_),
         {},
         {}};
  data.pseudo_cost_increments.assign(static_cast<std::size_t>(main_context->app_n), {});
  check_restart_request(s);
  if (finishes_early(s)) return finish(data);
  if (is_root() && s.pass == 0 && multi_start_solve_id_ == 0 && first_search(s.restart, main_context))
    data.log_iterations = true;
  int rc = solve_node_relaxation(*this, data, s.sub, s.cuts, RelaxationRequest{cut_flag(s), s.pass == 0});
  ZV_context *zc = s.sub.context;
  restore_variable_types(zc);
  const double r1 = s.node.relaxation_value;
  double v = zc->app_f;
  (void)ZV_get_obj_value(zc, &v);
  s.node.relaxation_value = v;
  snap_integers_to_bounds(main_context, zc);
  if (is_listed_code(rc) && is_feasible_point_code(rc) && point_has_nan(zc, v)) rc = kEvaluationError;
  tighten_bounds_from_presolve(*this, zc);
  if (rc == kOutOfMemory) data.out_of_memory = true;
  if (rc == kOutOfMemory || rc == kUserStop || rc == kTimeLimitInfeasible || rc == kTimeLimitFeasible) {
    // A pass cut short because the run stops (time limit, host's stop)
    // leaves its node open: it was not searched, so the tree is not done.
    if (rc != kOutOfMemory && sub_solve_must_stop(data)) data.counts_as_node = false;
    finish(data);
    return s.sub.release();
  }
  if (judge(s, rc, v, r1)) continue_node(s, rc, v, r1);
  finish(data);
  s.sub.release();
}

}  // namespace zorvan
