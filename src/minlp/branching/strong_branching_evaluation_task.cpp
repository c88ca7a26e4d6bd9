// The evaluation task of one strong-branching candidate: its duration (4 at
// the root, 2 below), priority, name and event line, and its run, which
// stores the candidate's outcome for the strong-branching task and publishes
// the evaluation's statistics, solutions, time and count.
#include <stdexcept>
#include <string>
#include <utility>

#include "context/context.h"
#include "minlp/branching/strong_branching_evaluation.h"
#include "minlp/branching/strong_branching_task.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/number_format.h"

namespace zorvan {

namespace {

constexpr double kEvaluationPriority = -0.5;
constexpr std::int64_t kRootEvaluationDuration = 4;
constexpr std::int64_t kEvaluationDuration = 2;

}  // namespace

// The reference is stored as a plain pointer, so the strong-branching task has to outlive this
// one; get_name, get_extra and run_task all go through it.
StrongBranchingEvaluationTask::StrongBranchingEvaluationTask(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                                             Counter cutting_plane_round, std::int64_t variable,
                                                             StrongBranchingTask &strong_branching_task)
    : bnblib::AbstractTask(creator.get_machine()),
      ZorvanTask(creator, node, cutting_plane_round),
      variable_(variable),
      strong_branching_task_(&strong_branching_task) {
  // node is the parameter here; it was copied, not moved, into the base and is still usable.
  node_lists = node->list_sizes();
}

StrongBranchingEvaluationTask::~StrongBranchingEvaluationTask() = default;

std::int64_t StrongBranchingEvaluationTask::get_duration() const {
  return node->depth == 0 ? kRootEvaluationDuration : kEvaluationDuration;
}

std::vector<double> StrongBranchingEvaluationTask::get_priority() const {
  return {static_cast<double>(get_task_info().restart_index), kEvaluationPriority};
}

std::string StrongBranchingEvaluationTask::get_name() const {
  return strong_branching_task_->get_name() + "_" + std::to_string(variable_);
}

std::string StrongBranchingEvaluationTask::get_extra(const bnblib::TaskDynamicData &data) const {
  // strong_branching_event_line leaves the JSON object open, so further fields are appended here
  // and the closing brace comes last.
  std::string line = strong_branching_event_line(*this, data, "STRONG_BRANCHING_EVALUATION") +
                     ", \"VARIABLE_ID\": " + std::to_string(variable_);
  const StrongBranchingResult &r = strong_branching_task_->results_.at(static_cast<std::size_t>(variable_));
  // Without an outcome, as after a machine stop, the two value fields are left out rather than
  // written as 0.
  if (r.evaluated)
    line += ", \"DOWN_VALUE\": " + format_fixed(r.down_value) + ", \"UP_VALUE\": " + format_fixed(r.up_value);
  return line + "}";
}

void StrongBranchingEvaluationTask::run_task() {
  MachineGlobalData &machine = get_machine();
  auto &data = static_cast<DynamicData &>(*machine.get_task_dynamic_data(this));
  // The evaluation copies app_n values starting at point_.data(), so a shorter point would be read
  // past its end.
  if (strong_branching_task_->point_.size() < static_cast<std::size_t>(machine.context_->app_n))
    throw std::logic_error("The strong-branching point of task '" + get_name() + "' is shorter than the model.");
  // Each evaluation writes just the slot of its own variable, in a vector that already has its
  // full size, so evaluations of one node do not touch the same element. The strong-branching task
  // reads the slots once its predecessors have ended.
  strong_branching_task_->results_.at(static_cast<std::size_t>(variable_)) =
      strong_branching_evaluation(data, strong_branching_task_->point_.data(), variable_);
  machine.update_targeted_time_stamp_data(this, [&data](bnblib::AbstractTimeStampData &stamp) {
    auto &t = static_cast<TimeStampData &>(stamp);
    const double seconds = get_elapsed_time(data);
    publish_results(data, t);
    t.strong_branching_time += seconds;
    // An evaluation cut short by a stop also gets here and is counted; an exception from the
    // evaluation skips the whole update.
    t.strong_branching_evaluations += 1;
  });
}

}  // namespace zorvan
