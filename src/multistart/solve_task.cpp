// One solve of the multistart: its start point by its strategy (random
// points drawn from a generator seeded by the task's start position, so they
// do not depend on the thread that runs it), the host's start-point routine,
// the solve of its sub-context, the final and best-feasible solutions in its
// row of the solve table, the host's process routine and the publication.
// A host routine's non-zero answer stops the multistart.
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "context/context.h"
#include "eval/host_step.h"
#include "multistart/machine_global_data.h"
#include "multistart/multistart_tasks.h"
#include "multistart/start_point.h"
#include "multistart/sub_context.h"

namespace zorvan {
namespace multistart {

namespace {

// The best feasible point the sub-solve recorded, as a solution "MSB"; null
// without one.
std::shared_ptr<Solution> best_feasible_solution(ZV_context *user, const ZV_context *zc, int rc) {
  if (zc->bestFeasFound == 0 || zc->bestFeasX == nullptr) return nullptr;
  const double *lambda = zc->bestFeasLambda;
  return std::make_shared<Solution>(user, zc->bestFeasX, lambda != nullptr ? lambda + zc->app_m : nullptr, lambda,
                                    zc->bestFeasC, zc->bestFeasObj, zc->bestFeasFeasError, zc->bestFeasOptError,
                                    zc->optErrorScale, "MSB", rc);
}

// The host's start-point routine on copies of the sub-context's start; the
// changed primal copy becomes the start. 0 without a routine.
int call_start_point_routine(ZV_context *user, ZV_context *zc, std::int64_t solve_id) {
  if (user->msInitptCallback == nullptr) return 0;
  std::vector<double> x(zc->app_x, zc->app_x + zc->app_n);
  std::vector<double> lambda(zc->app_l, zc->app_l + static_cast<std::size_t>(zc->app_n) + zc->app_m);
  const int answer = runHostStep(serializeHostRoutines(zc), [&] {
    return user->msInitptCallback(zc, static_cast<int>(solve_id), x.data(), lambda.data(), user->msInitptUserParams);
  });
  if (ZV_set_var_primal_init_values_all(zc, x.data()) != 0)
    throw std::runtime_error("MultiStartSolveTask: ZV_set_var_primal_init_values_all failed.");
  return answer;
}

// The host's process routine on the sub-context's solution; 0 without one.
int call_process_routine(ZV_context *user, ZV_context *zc) {
  if (user->msProcessCallback == nullptr) return 0;
  return runHostStep(serializeHostRoutines(zc),
                     [&] { return user->msProcessCallback(zc, zc->app_x, zc->app_l, user->msProcessUserParams); });
}

}  // namespace

MultiStartSolveTask::MultiStartSolveTask(ZorvanTask &father, std::int64_t solve_id)
    : bnblib::AbstractTask(father.get_machine()), solve_id_(solve_id) {}

std::string MultiStartSolveTask::get_extra(const bnblib::TaskDynamicData &data) const {
  const auto &record = static_cast<const DynamicData &>(data);
  const double value =
      record.optimal_solution_ ? record.optimal_solution_->objective : std::numeric_limits<double>::infinity();
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return std::string("{\"SOLUTION_VALUE\": \"") + text + "\", \"TYPE\": \"MULTI_START_EVALUATION\", " +
         "\"MULTI_START_SOLVE_ID\": " + std::to_string(solve_id_) + "}";
}

void MultiStartSolveTask::run_task() {
  MachineGlobalData &machine = get_machine();
  ZV_context *user = machine.context_;
  MultiStartSolveInfo &row = machine.solve_infos_.at(static_cast<std::size_t>(solve_id_));
  DynamicData &data = get_dynamic_data();
  SubContext sub = build_context(data);
  ZV_context *zc = sub.get();

  row.start_point_.assign(static_cast<std::size_t>(user->app_n), 0.0);
  std::mt19937_64 generator(static_cast<std::uint64_t>(machine.get_running_task_position(this)));
  const std::int32_t rejected =
      set_start_point(machine, data.start_time_stamp_data(), row.strategy_, row.start_point_, generator, zc);
  const int start_answer = call_start_point_routine(user, zc, solve_id_);
  row.rejected_points_ = rejected;

  const int rc = ZV_solve(zc);
  if (data.hook_failure_) std::rethrow_exception(data.hook_failure_);
  add_nlp_statistics(data, zc);
  row.thread_ = static_cast<std::int32_t>(machine.get_running_task_thread(this));
  row.return_code_ = rc;
  if (zc->stickyError == 0) {
    row.final_solution_ = std::make_shared<Solution>(user, zc, "MSF", rc);
    if (rc == 0) data.optimal_solution_ = row.final_solution_;
    row.best_feasible_solution_ = best_feasible_solution(user, zc, rc);
  }
  double seconds = 0.0;
  ZV_get_solve_time_real(zc, &seconds);
  row.real_time_ = seconds;
  const int process_answer = call_process_routine(user, zc);

  const std::int64_t id = solve_id_;
  const bool stop = start_answer != 0 || process_answer != 0;
  machine.update_targeted_time_stamp_data(this, [&data, id, stop](bnblib::AbstractTimeStampData &target) {
    auto &ts = static_cast<TimeStampData &>(target);
    publish_task_results(data, ts);
    ts.finished_solves_.push_back(id);
    if (stop) ts.stop_ = true;
  });
  sub.release();
}

}  // namespace multistart
}  // namespace zorvan
