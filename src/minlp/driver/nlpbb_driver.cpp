// The task-based branch and bound: chooses the workers and the time budget,
// runs the machine, maps its outcome to the return code (-600 after a task
// error, -504 on a stop, -503 out of memory, -300/-301 for an unbounded root
// relaxation, else by incumbent and limits), installs the best solution and
// prints the method's report.
#include "minlp/driver/nlpbb_driver.h"

#include <omp.h>

#include <algorithm>
#include <exception>

#include "context/context.h"
#include "minlp/classic/gub_rows.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/nlpbb_report.h"
#include "minlp/driver/time_stamp_data.h"
#include "output/end_hints.h"
#include "output/message.h"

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
constexpr int kMostDefaultThreads = 8;

int default_threads(const SolverOptions &o, int processors) {
  return o.numthreads > 0 ? o.numthreads : std::min(kMostDefaultThreads, std::max(1, processors));
}

bnblib::MachineParameters machine_parameters(const ZV_context *zc, const MachineThreads &threads) {
  const SolverOptions &o = zc->options;
  bnblib::MachineParameters p;
  if (o.mip_debug == kTraceOn) p.gantt_prefix = "zdbg_mip_gantt";
  p.time_limit = std::min(o.maxtime, o.mip_maxtime_real) - mip_solve_seconds(zc);
  p.number_of_threads = threads.workers;
  p.number_of_tasks_per_time_stamp = threads.tasks_per_time_stamp;
  p.sub_solve_ms_threads = threads.sub_solve_ms_threads;
  return p;
}

// The nodes not yet processed when the machine stopped, with the root of a
// restart still held back.
Counter unexplored_nodes(const SolverOptions &o, const TimeStampData &last) {
  return last.open_nodes + (o.mip_restart == ZV_MIP_RESTART_ON && last.restart_index == 1 ? 1 : 0);
}

int result_code(const ZV_context *zc, const MachineGlobalData &machine, const TimeStampData &last, bool failed) {
  const SolverOptions &o = zc->options;
  if (failed) return kInternalError;
  if (machine.was_interrupted() || machine.user_stop_code_ == kUserStop) return kUserStop;
  if (last.out_of_memory) return kOutOfMemory;
  if (last.root_relaxation_code != 0) return last.root_relaxation_code;
  // A tree that processed its root and has no node left was searched to the
  // end: it ended on its own even when it reached a limit at its last node.
  const bool exhausted = last.nodes_processed > 0 && unexplored_nodes(o, last) == 0;
  const bool node_limit = !exhausted && o.mip_maxnodes > 0 && last.nodes_processed >= o.mip_maxnodes;
  const bool time_limit = !exhausted && mip_solve_seconds(zc) >= std::min(o.maxtime, o.mip_maxtime_real);
  if (zc->mipIncumbentFound != 0) {
    if (o.mip_terminate == ZV_MIP_TERMINATE_FEASIBLE) return kFirstFeasible;
    if (node_limit) return kNodeLimitFeasible;
    return time_limit ? kTimeLimitFeasible : 0;
  }
  if (node_limit) return kNodeLimitInfeasible;
  return time_limit ? kTimeLimitInfeasible : kInfeasible;
}

// Runs the machine: true when a task ended with an internal error. The
// trace files are written after the search; failing to write them costs
// the trace, not the result.
bool run_machine(ZV_context *zc, MachineGlobalData &machine) {
  try {
    return machine.run() != 0;
  } catch (const std::exception &error) {
    logMessage(zc, "WARNING: %s\n", error.what());
  } catch (...) {
    logMessage(zc, "WARNING: The task trace files could not be written.\n");
  }
  return machine.run_status() != 0;
}

}  // namespace

MachineThreads choose_machine_threads(const SolverOptions &o, int processors) {
  MachineThreads t;
  if (o.mip_numthreads > 0) {
    t.workers = o.mip_numthreads;
  } else if (o.ms_enable == 1) {
    t.workers = 1;
    t.sub_solve_ms_threads = o.ms_numthreads > 0 ? o.ms_numthreads : default_threads(o, processors);
  } else {
    t.workers = default_threads(o, processors);
  }
  // One task per worker and time stamp; one worker runs the tasks one by
  // one, each seeing all results before it.
  t.tasks_per_time_stamp = t.workers;
  t.shown = std::max(t.workers, t.sub_solve_ms_threads);
  return t;
}

int solve_nlpbb(ZV_context *zc) {
  const MachineThreads threads = choose_machine_threads(zc->options, omp_get_num_procs());
  if (threads.shown == 1) {
    logMessage(zc, "Zorvan using Branch and Bound method with 1 thread.\n");
  } else {
    logMessage(zc, "Zorvan using Branch and Bound method with %i threads.\n", static_cast<int>(threads.shown));
  }
  MachineGlobalData machine(zc, machine_parameters(zc, threads));
  if (zc->options.mip_gub_branch == ZV_MIP_GUB_BRANCH_YES) machine.gub_set_ = GUBdetect(zc);
  zc->mipIncumbentFound = 0;
  const bool failed = run_machine(zc, machine);
  const auto &last = static_cast<const TimeStampData &>(machine.get_current_time_stamp_data());
  machine.export_incumbent(true);
  const int code = result_code(zc, machine, last, failed);
  const Counter restarts = zc->options.mip_restart == ZV_MIP_RESTART_ON ? last.restart_index : 0;
  add_nlpbb_json(zc, machine, code, last, restarts);
  logMessage(zc, "\n");
  print_nlpbb_exit_text(zc, code, last.convexity_status);
  if (zc->options.out_hints == 1) printEndHints(zc);
  print_nlpbb_statistics(zc, last, restarts);
  return code;
}

}  // namespace zorvan
