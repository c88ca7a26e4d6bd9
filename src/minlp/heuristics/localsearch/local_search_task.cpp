// The local-search task: one Feasibility Jump run on a sub-problem of the
// host's model from the task's parameter set; a point the host's model
// accepts becomes an "LS" solution (none while the host adds lazy rows). Whatever the run found, the task
// publishes its call, its statistics and its JSON record.
#include "minlp/heuristics/localsearch/local_search_task.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/heuristics/localsearch/feasibility_jump.h"
#include "minlp/nodes/free_context.h"

namespace zorvan {

namespace {

constexpr std::int64_t kLocalSearchDuration = 1;
constexpr Counter kNoCutRound = -2;  // the task has no node
constexpr int kOutOfMemory = -503;

// What the run hands to its targeted time stamp.
void publish_local_search(ZorvanTask::DynamicData &data, const LocalSearchResult &result, TimeStampData &t) {
  publish_heuristic_results(data, t, HEURISTIC_LOCAL_SEARCH, {});
  add_local_search_json_info(data.task->get_machine().context_, data.task->get_name(), result);
}

}  // namespace

LocalSearchTask::LocalSearchTask(ZorvanTask &creator, const LocalSearchParameters &parameters)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, nullptr, kNoCutRound, "_local_search_" + parameters.name, "LOCAL_SEARCH"),
      parameters_(parameters) {}

std::int64_t LocalSearchTask::get_duration() const { return kLocalSearchDuration; }

void LocalSearchTask::run_task() {
  MachineGlobalData &machine = get_machine();
  auto &data = static_cast<DynamicData &>(*machine.get_task_dynamic_data(this));
  LocalSearchResult result;
  OwnedContext sub;
  build_context(sub.context, data, SubproblemOptions{});
  if (const int code = ZV_update(sub.context)) {
    if (code == kOutOfMemory) throw ZvFatalError{kOutOfMemory};
    throw std::runtime_error("LocalSearchTask: 'ZV_update'; return code: " + std::to_string(code) + ".");
  }
  LocalSearchParameters parameters = parameters_;
  run_feasibility_jump(result, data, sub.context, parameters);
  if (!result.solution.empty()) {
    std::shared_ptr<Solution> solution = machine.solution_at_main_point(result.solution.data(), "LS");
    // The host's lazy constraints only see points of sub-solves: without
    // them this point may violate rows the model does not hold yet.
    const bool lazy_rows = machine.context_->mipLazyConsCallback != nullptr;
    if (solution->feasible && !lazy_rows) data.solutions.push_back(solution);
  }
  machine.update_targeted_time_stamp_data(this, [&data, &result](bnblib::AbstractTimeStampData &t) {
    publish_local_search(data, result, static_cast<TimeStampData &>(t));
  });
  free_context(sub.context);
}

std::unique_ptr<ZorvanTask> make_local_search_task(ZorvanTask &creator, const LocalSearchParameters &parameters) {
  return std::make_unique<LocalSearchTask>(creator, parameters);
}

}  // namespace zorvan
