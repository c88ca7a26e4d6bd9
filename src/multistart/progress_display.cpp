// The report of a time stamp of the multistart: one row per solve published
// for it (in solve-id order), its solutions into the pools, the best ones
// into the user's context, the summed counters, the host's multistart
// routine, and the stops by request, time limit and ms_terminate rule.
#include <mutex>
#include <string>

#include "context/context.h"
#include "eval/host_step.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/return_codes.h"
#include "multistart/machine_global_data.h"
#include "multistart/ms_time_limit.h"
#include "output/message.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr int kUserStop = -504;
// mip_outlevel values that print the rows.
constexpr int kFirstRowLevel = 1, kLastRowLevel = 3;
// Values of ms_terminate.
constexpr int kTerminateOptimal = 1, kTerminateFeasible = 2, kTerminateAny = 3, kTerminateRule = 4;

const char *const kGreen = "\x1b[32m";
const char *const kRed = "\x1b[31m";
const char *const kPlain = "\x1b[0m";

// A code the feasibility table does not list counts as no feasible point,
// so that one unusual sub-solve code does not end the whole run.
bool feasible_code(int code) { return is_listed_code(code) && is_feasible_point_code(code); }

// The text of a value column; "-" when the solve built no solution.
std::string column(const Solution *solution, double Solution::*field) {
  return solution != nullptr ? format_number(solution->*field) : "-";
}

void print_rows(ZV_context *zc, std::int64_t id, const MultiStartSolveInfo &row) {
  const bool continuous = zc->integerModel == 0;
  const Solution *final = row.final_solution_.get();
  const std::lock_guard<std::recursive_mutex> lock(outputMutex());
  logMessage(zc, "%7u   %8i ", static_cast<unsigned>(id), row.thread_);
  printToTerminal(zc, feasible_code(row.return_code_) ? kGreen : kRed);
  logMessage(zc, "%7i", row.return_code_);
  printToTerminal(zc, kPlain);
  logMessage(zc, "    %12s %12s", column(final, &Solution::objective).c_str(),
             column(final, &Solution::absolute_feasibility_error).c_str());
  if (continuous) logMessage(zc, " %12s", column(final, &Solution::absolute_optimality_error).c_str());
  logMessage(zc, " %12s\n", format_number(row.real_time_).c_str());

  // A solve that did not end optimal but met a feasible point shows it.
  const Solution *best = row.best_feasible_solution_.get();
  if (row.return_code_ == 0 || best == nullptr || !best->feasible) return;
  logMessage(zc, "%7u   %8i ", static_cast<unsigned>(id), row.thread_);
  printToTerminal(zc, kGreen);
  logMessage(zc, "      *");
  printToTerminal(zc, kPlain);
  logMessage(zc, "    %12s %12s", format_number(best->objective).c_str(),
             format_number(best->absolute_feasibility_error).c_str());
  if (continuous) logMessage(zc, "             ");
  logMessage(zc, "             \n");
}

// The host's multistart routine on the user's current point; true when it
// asks to stop.
bool host_asks_stop(ZV_context *zc) {
  if (zc->msCallback == nullptr) return false;
  const int answer = runHostStep(serializeHostRoutines(zc),
                                 [zc] { return zc->msCallback(zc, zc->app_x, zc->app_l, zc->msUserParams); });
  return answer == kUserStop;
}

}  // namespace

bool MachineGlobalData::terminate_rule_met(const TimeStampData &ts) const {
  const int rule = context_->options.ms_terminate;
  if (rule == kTerminateRule) return ts.population_.rule_says_stop();
  for (const MultiStartSolveInfo &row : solve_infos_) {
    if (!row.done_) continue;
    if (rule == kTerminateAny) return true;
    if (rule == kTerminateOptimal && row.return_code_ == 0) return true;
    if (rule == kTerminateFeasible && feasible_code(row.return_code_)) return true;
  }
  return false;
}

void MachineGlobalData::display_progress() {
  auto &ts = static_cast<TimeStampData &>(get_current_time_stamp_data());
  ZV_context *zc = context_;
  const SolverOptions &o = zc->options;
  const double elapsed = msElapsed(zc);
  const bool print = o.mip_outlevel >= kFirstRowLevel && o.mip_outlevel <= kLastRowLevel;
  for (const std::int64_t id : ts.finished_solves_by_id()) {
    MultiStartSolveInfo &row = solve_infos_.at(static_cast<std::size_t>(id));
    row.done_ = true;
    if (row.final_solution_) ts.solution_pool_->insert(row.final_solution_);
    if (row.best_feasible_solution_) ts.solution_pool_->insert(row.best_feasible_solution_);
    ts.offer_optimal_solution(row.final_solution_);
    if (print) print_rows(zc, id, row);
  }
  install_best_solution(ts);
  install_best_feasible(ts);
  ts.nlp_statistics_.write_to_context(zc);
  if (host_asks_stop(zc)) {
    user_stop_ = true;
    request_stop();
  }
  if (ts.stop_) request_stop();
  if (elapsed >= o.maxtime || elapsed >= o.ms_maxtime_real) request_stop();
  if (terminate_rule_met(ts)) request_stop();
}

}  // namespace multistart
}  // namespace zorvan
