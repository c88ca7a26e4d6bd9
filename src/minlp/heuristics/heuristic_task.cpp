// The heuristic task frame: construction from the creating task, the
// priority {restart index, -1.0}, the duration, the name and the HEURISTIC
// event line of the task trace.
#include "minlp/heuristics/heuristic_task.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "minlp/nodes/node_nlpbb.h"

namespace zorvan {

namespace {

constexpr double kSecondPriority = -1.0;
constexpr std::int64_t kHeuristicDuration = 2;
// "%f" of the largest double takes 316 characters.
constexpr std::size_t kFixedPointLength = 320;

}  // namespace

HeuristicTask::HeuristicTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                             Counter cutting_plane_round, const std::string &name_suffix, std::string event_name)
    : ZorvanTask(creator, std::move(node), cutting_plane_round),
      name_(creator.get_name() + name_suffix),
      event_name_(std::move(event_name)) {
  if (const auto *shared = dynamic_cast<const NodeNLPBB *>(get_node())) node_lists = shared->list_sizes();
}

std::vector<double> HeuristicTask::get_priority() const {
  return {static_cast<double>(get_task_info().restart_index), kSecondPriority};
}

std::int64_t HeuristicTask::get_duration() const { return kHeuristicDuration; }

std::string HeuristicTask::get_name() const { return name_; }

std::string HeuristicTask::best_value_text(const bnblib::TaskDynamicData &data) {
  const double best = best_solution_value(static_cast<const ZorvanTask::DynamicData &>(data));
  char value[kFixedPointLength];
  std::snprintf(value, sizeof value, "%f", best);
  return value;
}

std::string HeuristicTask::get_extra(const bnblib::TaskDynamicData &data) const {
  return "{\"RESTART_ID\": " + std::to_string(get_task_info().restart_index) + ", \"SOLUTION_VALUE\": \"" +
         best_value_text(data) + "\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"" + event_name_ + "\"}";
}

}  // namespace zorvan
