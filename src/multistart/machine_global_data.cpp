// Construction of the multistart machine (its messages, return-code legend,
// table header and root task), its factories and its run-wide records.
#include "multistart/machine_global_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "bnblib/bfs_task_manager.h"
#include "context/clone.h"
#include "minlp/driver/random_point.h"
#include "multistart/multistart_tasks.h"
#include "output/message.h"

namespace zorvan {
namespace multistart {

namespace {

const char *const kReturnCodeLegend[] = {
    "Return codes description",
    "------------------------",
    "  0:  The final solution satisfies the termination conditions for verifying optimality.",
    "  -100 to -199:  A feasible approximate solution was found.",
    "  -200 to -299:  Zorvan terminated at an infeasible point.",
    "  -300 to -301:  The problem was determined to be unbounded.",
    "  -400 to -499:  Zorvan terminated because it reached a pre-defined limit.",
    "    -400 to -409:  A feasible point was found.",
    "    -410 to -419:  No feasible point was found.",
    "  -500 to -599:  Zorvan terminated with an input error or some non-standard error.",
    "A more detailed description of individual return codes and their corresponding",
    "termination messages is provided at",
    "https://www.zorvan.org/documentation/return_codes.html",
};

// Chooses the wording by thread count and the table header by model type; an integer model's table
// has no OptError column, so rows printed under it must match.
void print_introduction(ZV_context *zc, std::int64_t threads) {
  if (threads == 1) {
    logMessage(zc, "\nZorvan multistart will run with 1 thread.\n\n");
  } else {
    // The cast matches the %i conversion, which expects an int, while the count is 64 bits wide.
    logMessage(zc, "\nZorvan parallel multistart will run with %i threads.\n", static_cast<int>(threads));
  }
  logMessage(zc, "\n");
  for (const char *line : kReturnCodeLegend) logMessage(zc, "%s\n", line);
  logMessage(zc, "\n");
  if (zc->integerModel != 0) {
    logMessage(zc, " Solve #  ThreadID  Status     Objective      FeasError    Real Time \n");
    logMessage(zc, "--------  --------  ------  --------------   ----------   ----------\n");
  } else {
    logMessage(zc, " Solve #  ThreadID  Status     Objective      FeasError    OptError    Real Time \n");
    logMessage(zc, "--------  --------  ------  --------------   ----------   ----------  ----------\n");
  }
}

}  // namespace

// The clamp to 0 matters because a negative solve count cast to size_t would ask for an enormous
// table. The table's size also caps the number of solve tasks the root task adds.
MachineGlobalData::MachineGlobalData(ZV_context *context, const bnblib::MachineParameters &parameters,
                                     bool add_root_task)
    : bnblib::AbstractMachineGlobalData(parameters),
      parameters_(parameters),
      context_(context),
      solve_infos_(static_cast<std::size_t>(std::max<Counter>(get_ms_maxsolves(context), 0))),
      run_record_{context} {
  const auto n = static_cast<std::size_t>(context->app_n);
  const std::size_t multipliers = static_cast<std::size_t>(context->app_m) + n;
  // These snapshots are taken before the root task is registered, so they hold the values from
  // before any pass installs a solution. The multipliers number m + n, constraints first: 3 rows
  // and 5 variables give 8.
  if (context->app_x != nullptr) user_x_.assign(context->app_x, context->app_x + n);
  if (context->app_l != nullptr) user_l_.assign(context->app_l, context->app_l + multipliers);
  if (!add_root_task) return;
  print_introduction(context, parameters.number_of_threads);
  // The root task has no creating task, hence the null; running it adds the solve tasks.
  add_task(nullptr, std::make_unique<InitialTask>(*this));
}

MachineGlobalData::~MachineGlobalData() = default;

std::unique_ptr<bnblib::AbstractMachineTaskManager> MachineGlobalData::create_task_manager() {
  return std::make_unique<bnblib::BfsMachineTaskManager>(*this);
}

std::unique_ptr<bnblib::AbstractTimeStampData> MachineGlobalData::create_time_stamp_data() {
  return std::make_unique<TimeStampData>(*this);
}

void MachineGlobalData::copy_user_model(ZV_context *clone) {
  {
    // The lock covers only the copy from the shared user's context; the snapshots below are filled
    // in the constructor and are read without it.
    const std::lock_guard<std::mutex> lock(mutex_);
    copyModelAndParams(context_, clone, context_->integerModel, 0, 0);
  }
  // Done after the model copy so that the snapshot decides the clone's start values. An empty
  // snapshot copies nothing and leaves the clone's array as it is.
  if (clone->app_x != nullptr) std::copy(user_x_.begin(), user_x_.end(), clone->app_x);
  if (clone->app_l != nullptr) std::copy(user_l_.begin(), user_l_.end(), clone->app_l);
}

void MachineGlobalData::store_initial_point(const double *point) {
  const auto n = static_cast<std::size_t>(context_->app_n);
  initial_point_ = std::make_unique<double[]>(n);
  // With no variables the copy is skipped, but the pointer is still set, so null keeps meaning
  // that the root task has not stored a point.
  if (n > 0) std::memcpy(initial_point_.get(), point, n * sizeof(double));
}

void MachineGlobalData::stop_out_of_memory() {
  // The flag keeps this stop apart from an ordinary one: multistartSolveRun checks it after the
  // run and throws -503 instead of asking run_code, which answers a stop request with -504.
  out_of_memory_ = true;
  request_stop();
}

}  // namespace multistart
}  // namespace zorvan
