// The run skeleton of the heuristic tasks: build the sub-problem, edit and
// solve it, again while the host's lazy constraints add cuts; judge the
// return code (a code the classifier does not list finds nothing) and record
// the solution; publish through the targeted time stamp.
#include <memory>

#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/return_codes.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/heuristic_task.h"

namespace zorvan {

bool heuristic_found_point(int return_code) {
  return is_listed_code(return_code) && is_feasible_point_code(return_code);
}

ZorvanTask::DynamicData &HeuristicTask::dynamic_data() {
  return static_cast<DynamicData &>(*get_machine().get_task_dynamic_data(this));
}

int solve_subproblem(ZorvanTask::DynamicData &data, OwnedContext &sub, const SubproblemEdit &edit,
                     SubproblemOptions options, bool lazy_check_as_feasible) {
  ZV_context *main_context = data.task->get_machine().context_;
  LazyRounds lazy;
  for (;;) {
    ZV_context *built = nullptr;
    build_context(built, data, options);
    sub.replace(built);
    if (edit) edit(sub.context);
    const int code = ZV_solve(sub.context);
    ZorvanTask::add_nlp_statistics(data, sub.context);
    stop_if_host_stopped(data, code);
    const int lazy_code = lazy_check_as_feasible ? 0 : code;
    if (!is_listed_code(lazy_code) || lazy.point_stands(main_context, sub.context, lazy_code, data))
      return code;
  }
}

bool HeuristicTask::record_if_feasible(DynamicData &data, ZV_context *solved, int return_code,
                                       const std::string &origin) {
  if (!heuristic_found_point(return_code)) return false;
  data.solutions.push_back(std::make_shared<Solution>(get_machine().context_, solved, origin, 0));
  return true;
}

void HeuristicTask::publish(DynamicData &data, HeuristicIndex heuristic, const HeuristicReport &report) {
  HeuristicReport filed = report;
  if (filed.json_array != nullptr) filed.position = get_machine().get_running_task_position(this);
  get_machine().update_targeted_time_stamp_data(this, [&data, heuristic, filed](bnblib::AbstractTimeStampData &t) {
    publish_heuristic_results(data, static_cast<TimeStampData &>(t), heuristic, filed);
  });
}

void HeuristicTask::publish_solutions(DynamicData &data) {
  get_machine().update_targeted_time_stamp_data(this, [&data](bnblib::AbstractTimeStampData &t) {
    ZorvanTask::publish_results(data, static_cast<TimeStampData &>(t));
  });
}

}  // namespace zorvan
