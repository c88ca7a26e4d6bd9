// The root task of the multistart: the reference start point (a start-point
// solve of one sub-context), the user's feasibility scale from it, the start
// strategy of every planned solve and one solve task per solve.
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "context/context.h"
#include "multistart/machine_global_data.h"
#include "multistart/multistart_tasks.h"
#include "multistart/sub_context.h"

namespace zorvan {
namespace multistart {

namespace {

// nlp_algorithm of a solve that computes the start point only.
constexpr int kStartPointOnly = -2;

}  // namespace

InitialTask::InitialTask(MachineGlobalData &machine) : bnblib::AbstractTask(machine) {}

std::string InitialTask::get_extra(const bnblib::TaskDynamicData &) const { return "{\"TYPE\": \"INITIAL\"}"; }

void InitialTask::run_task() {
  MachineGlobalData &machine = get_machine();
  ZV_context *user = machine.context_;
  DynamicData &data = get_dynamic_data();
  SubContext sub = build_context(data);
  ZV_context *zc = sub.get();
  zc->options.nlp_algorithm = kStartPointOnly;
  ZV_solve(zc);
  if (data.hook_failure_) std::rethrow_exception(data.hook_failure_);
  machine.store_initial_point(zc->app_x);
  if (zc->feasScaleSet == 0) throw std::logic_error("build_context: zorvan_context->bHaveSetFeasScale is FALSE.");
  user->feasErrorScale = zc->feasErrorScale;
  user->feasScaleSet = 1;

  const std::vector<InitialPointStrategy> strategies = make_start_strategies(user);
  const std::size_t count = std::min(strategies.size(), machine.solve_infos_.size());
  for (std::size_t i = 0; i < count; ++i) {
    machine.solve_infos_[i].strategy_ = strategies[i];
    machine.add_task(this, std::make_unique<MultiStartSolveTask>(*this, static_cast<std::int64_t>(i)));
  }
  machine.update_targeted_time_stamp_data(this, [&data](bnblib::AbstractTimeStampData &ts) {
    publish_task_results(data, static_cast<TimeStampData &>(ts));
  });
  sub.release();
}

}  // namespace multistart
}  // namespace zorvan
