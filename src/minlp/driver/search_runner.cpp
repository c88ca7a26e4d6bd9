// The runner of a mixed-integer solve: evaluates values and first
// derivatives at the start point, fixes the feasibility scale, detects GUB
// rows when GUB branching is asked for, runs the machine with mip_numthreads
// workers (1 for 0) and maps its end to a return code: -600 after a task
// error, -504 on a stop, -503 out of memory, else by incumbent and limits.
// The model is treated as nonlinear for the run, so every node solves by
// mip_node_nlpalg.
#include "minlp/driver/search_runner.h"
#include "solve/array_utils.h"

#include <algorithm>
#include <exception>

#include "bnblib/interrupt.h"
#include "context/context.h"
#include "context/fatal_error.h"
#include "eval/dispatchers.h"
#include "minlp/classic/gub_rows.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/time_stamp_data.h"
#include "output/message.h"
#include "solve/solve_road.h"

namespace zorvan {

namespace {

constexpr int kInternalError = -600;
constexpr int kUserStop = -504;
constexpr int kOutOfMemory = -503;
constexpr int kFirstFeasible = -404;
constexpr int kNodeLimitFeasible = -406;
constexpr int kTimeLimitFeasible = -401;
constexpr int kNodeLimitInfeasible = -416;
constexpr int kTimeLimitInfeasible = -411;
constexpr int kInfeasible = -200;
constexpr int kTraceOn = 1;

bnblib::MachineParameters machine_parameters(const ZV_context *zc) {
  const SolverOptions &o = zc->options;
  bnblib::MachineParameters p;
  if (o.mip_debug == kTraceOn) p.gantt_prefix = "zdbg_mip_gantt";
  p.time_limit = std::min(o.maxtime, o.mip_maxtime_real) - mip_solve_seconds(zc);
  p.number_of_threads = o.mip_numthreads > 0 ? o.mip_numthreads : 1;
  p.number_of_tasks_per_time_stamp = p.number_of_threads;
  return p;
}

// Options the run reads differently from the host's, restored on the way out.
class RunSettings {
 public:
  explicit RunSettings(ZV_context *zc)
      : zc_(zc), linear_(zc->pre_isLinear), branch_rule_(zc->options.mip_branchrule) {
    zc->pre_isLinear = isLinearModel(zc);
    if (branch_rule_ == ZV_MIP_BRANCH_AUTO) zc->options.mip_branchrule = ZV_MIP_BRANCH_PSEUDOCOST;
  }
  ~RunSettings() {
    zc_->pre_isLinear = linear_;
    zc_->options.mip_branchrule = branch_rule_;
  }
  RunSettings(const RunSettings &) = delete;
  RunSettings &operator=(const RunSettings &) = delete;

 private:
  ZV_context *zc_;
  std::int32_t linear_;
  std::int32_t branch_rule_;
};

int result_code(const ZV_context *zc, const MachineGlobalData &machine, const TimeStampData &last, bool failed) {
  const SolverOptions &o = zc->options;
  if (failed) return kInternalError;
  if (bnblib::is_interrupted() || machine.user_stop_code_ == kUserStop) return kUserStop;
  if (last.out_of_memory) return kOutOfMemory;
  const bool node_limit = o.mip_maxnodes > 0 && last.nodes_processed >= o.mip_maxnodes;
  const bool time_limit = mip_solve_seconds(zc) >= std::min(o.maxtime, o.mip_maxtime_real);
  if (zc->mipIncumbentFound != 0) {
    if (o.mip_terminate == ZV_MIP_TERMINATE_FEASIBLE) return kFirstFeasible;
    if (node_limit) return kNodeLimitFeasible;
    return time_limit ? kTimeLimitFeasible : 0;
  }
  if (node_limit) return kNodeLimitInfeasible;
  return time_limit ? kTimeLimitInfeasible : kInfeasible;
}

}  // namespace

int run_branch_and_bound(ZV_context *zc, const SolveCallArgs &) {
  const EvalArrays start{zc->app_x, zc->app_l, &zc->app_f, zc->app_c, zc->app_objGrad, zc->app_jac, nullptr, nullptr};
  int code = kInternalError;
  if (evalFCGAApp(zc, start, zc->runControl, 0, 1) != 0) {
    logMessage(zc, "ERROR: Evaluation at the start point failed.\n");
  } else {
    measureCurrentPoint(zc, true);
    const RunSettings settings(zc);
    MachineGlobalData machine(zc, machine_parameters(zc));
    if (zc->options.mip_gub_branch == ZV_MIP_GUB_BRANCH_YES) machine.gub_set_ = GUBdetect(zc);
    zc->mipIncumbentFound = 0;
    bool failed = false;
    try {
      failed = machine.run() != 0;
    } catch (const std::exception &error) {
      logMessage(zc, "ERROR: %s\n", error.what());
      failed = true;
    }
    const auto &last = static_cast<const TimeStampData &>(machine.get_current_time_stamp_data());
    machine.export_incumbent(true);
    code = result_code(zc, machine, last, failed);
  }
  zc->solveState = SOLVE_STATE_DONE;
  if (code == kOutOfMemory) throw ZvFatalError{kOutOfMemory};
  zc->returnCode = code;
  return code;
}

}  // namespace zorvan
