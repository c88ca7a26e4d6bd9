// The run of the parallel multistart: the machine built with T threads, run
// to its end, the rule hint, the return code and the stop request left for
// sub-solves still running.
#include "multistart/ms_solve.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "context/fatal_error.h"
#include "eval/run_limits.h"
#include "multistart/machine_global_data.h"
#include "output/message.h"

namespace {

using zorvan::multistart::MachineGlobalData;
using zorvan::multistart::TimeStampData;

constexpr int kOutOfMemory = -503;
constexpr int kInternalError = -600;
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
      code = machine.run_code(ts);
    }
  }
  requestRunStop(zc);
  zc->solveState = SOLVE_STATE_DONE;
  if (out_of_memory) throw ZvFatalError{kOutOfMemory};
  zc->returnCode = code;
  return code;
}
