// The callbacks every sub-problem clone gets: its output into the task's
// debug log, and either the new-point routine or, for a linear model solved
// by simplex, the Clp hook that installs the task's event handler.
#include <cstdio>
#include <string>

#include "context/context.h"
#include "lp/clp_handle.h"
#include "minlp/driver/clp_event_handler.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/driver/subproblem_factory.h"
#include "output/message.h"

#include <coin/ClpSimplex.hpp>

namespace zorvan {

namespace {

constexpr int kStopSubSolve = -504;
// Iteration lines: every iteration up to kEveryLineBelow, every
// kFirstStep-th below kFirstStepBelow, then every kLaterStep-th.
constexpr std::int32_t kEveryLineBelow = 20;
constexpr std::int32_t kFirstStep = 10;
constexpr std::int32_t kFirstStepBelow = 200;
constexpr std::int32_t kLaterStep = 100;

ZorvanTask::DynamicData &record_of(void *user_params) {
  return *static_cast<ZorvanTask::DynamicData *>(user_params);
}

bool iteration_line_due(const ZV_context *main_context, std::int32_t k) {
  return main_context->options.outlev >= ZV_OUTLEV_ITER || k < kEveryLineBelow ||
         (k < kFirstStepBelow && k % kFirstStep == 0) || k % kLaterStep == 0;
}

// One line of the MIP log, written whole: iteration, objective, feasibility
// and optimality errors, and with mip_outlevel 2 or 3 the solve's seconds.
void print_iteration_line(ZV_context *main_context, const ZV_context *sub) {
  const std::int32_t level = main_context->options.mip_outlevel;
  if (level < ZV_MIP_OUTLEVEL_ITERS || level > ZV_MIP_OUTLEVEL_ROOT) return;
  char line[160];
  int length = std::snprintf(line, sizeof line, "%5u   %12s     %12s      %12s", static_cast<unsigned>(sub->nIters),
                             format_number(sub->app_f).c_str(), format_number(sub->absFeasError).c_str(),
                             format_number(sub->absOptError).c_str());
  if (level >= ZV_MIP_OUTLEVEL_ITERSTIME && length > 0 && length < static_cast<int>(sizeof line)) {
    length += std::snprintf(line + length, sizeof line - static_cast<size_t>(length), "  %10.3f",
                            mip_solve_seconds(main_context));
  }
  logMessage(main_context, "%s\n", line);
}

}  // namespace

int task_output_callback(const char *text, void *user_params) {
  if (user_params == nullptr) return 0;  // a kept copy of a sub-problem prints nothing
  ZorvanTask::DynamicData &data = record_of(user_params);
  if (text != nullptr && data.task->get_machine().context_->options.mip_outsub == ZV_MIP_OUTSUB_YES) {
    data.debug_log << text;
  }
  return 0;
}

int task_newpoint_callback(ZV_context *zc, const double *, const double *, void *user_params) {
  ZorvanTask::DynamicData &data = record_of(user_params);
  if (sub_solve_must_stop(data)) return kStopSubSolve;
  ZV_context *main_context = data.task->get_machine().context_;
  if (data.log_iterations && iteration_line_due(main_context, zc->nIters)) print_iteration_line(main_context, zc);
  const std::int64_t size = std::int64_t{zc->pre_n} + zc->pre_nnzJ + 2 * std::int64_t{zc->pre_ncc};
  add_new_point_work(data, static_cast<double>(size));
  call_main_newpoint_routine(data);
  return 0;
}

// The model keeps a clone of the handler and frees the one it had.
int task_lp_engine_hook(ZV_context *zc, const double *, const double *, void *user_params) {
  if (zc->lpClpHandle == nullptr) return 0;
  const EventHandler handler(record_of(user_params));
  zc->lpClpHandle->model->passInEventHandler(&handler);
  return 0;
}

}  // namespace zorvan
