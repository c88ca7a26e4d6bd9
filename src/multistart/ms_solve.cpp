// The run of the parallel multistart: the machine built with T threads, run
// to its end, the rule hint, the return code and the stop request left for
// sub-solves still running.
#include "multistart/ms_solve.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "bnblib/interrupt.h"
#include "context/fatal_error.h"
#include "eval/run_limits.h"
#include "minlp/driver/solution.h"
#include "multistart/machine_global_data.h"
#include "multistart/ms_time_limit.h"
#include "output/message.h"

namespace {

using zorvan::multistart::MachineGlobalData;
using zorvan::multistart::TimeStampData;

constexpr int kUserStop = -504;
constexpr int kOutOfMemory = -503;
constexpr int kInternalError = -600;
constexpr int kFeasibleAtLimit = -401;
constexpr int kInfeasibleAtLimit = -411;
constexpr int kRulebased = 4;
constexpr int kTraceOn = 1;

bnblib::MachineParameters machine_parameters(const ZV_context *zc) {
  bnblib::MachineParameters p;
  p.number_of_threads = std::max(zc->threadsInUse, 1);
  p.number_of_tasks_per_time_stamp = p.number_of_threads == 1 ? 1 : 2 * p.number_of_threads;
  p.time_limit = std::numeric_limits<double>::infinity();
  if (zc->options.mip_debug == kTraceOn) {
    const char *directory = zc->options.outdir;
    p.gantt_prefix = std::string(directory != nullptr ? directory : "") + "zdbg_mip_gantt";
  }
  return p;
}

// The code of a run that ended without error: a stop request first, then
// the best optimal solution, then the time limit (by the feasibility of the
// installed solution), then the best solution's own code, then the code of
// the lowest-numbered solve that ran.
int run_code(const MachineGlobalData &machine, const TimeStampData &ts) {
  if (bnblib::is_interrupted() || machine.user_stop_ || ts.stop_) return kUserStop;
  const zorvan::Solution *optimal = zorvan::best_of(ts.optimal_pool_);
  if (optimal != nullptr) return optimal->return_code;
  const zorvan::Solution *best = zorvan::best_of(*ts.solution_pool_);
  if (machine.time_limit_stop_ || msTimeReached(machine.context_))
    return best != nullptr && best->feasible ? kFeasibleAtLimit : kInfeasibleAtLimit;
  if (best != nullptr) return best->return_code;
  for (const auto &row : machine.solve_infos_)
    if (row.done_) return row.return_code_;
  return kInternalError;
}

}  // namespace

int multistartSolveRun(ZV_context *zc, const SolveCallArgs &) {
  zc->msFeasibleFound = 0;
  zc->msRuleStopped = 0;
  zc->runStopRequested = 0;
  int code = kInternalError;
  bool out_of_memory = false;
  {
    MachineGlobalData machine(zc, machine_parameters(zc), true);
    bool failed = false;
    try {
      failed = machine.run() != 0;
    } catch (const std::exception &error) {
      // Only the trace files fail here; the run's results stand.
      logMessage(zc, "ERROR: %s\n", error.what());
      failed = machine.failed();
    }
    out_of_memory = machine.out_of_memory();
    if (!failed && !out_of_memory) {
      const auto &ts = static_cast<const TimeStampData &>(machine.get_current_time_stamp_data());
      if (zc->options.ms_terminate == kRulebased && ts.population_.rule_says_stop()) zc->msRuleStopped = 1;
      code = run_code(machine, ts);
    }
  }
  requestRunStop(zc);
  zc->solveState = SOLVE_STATE_DONE;
  if (out_of_memory) throw ZvFatalError{kOutOfMemory};
  zc->returnCode = code;
  return code;
}
