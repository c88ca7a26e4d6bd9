// The node task's construction and the operations the machine reads of it:
// its run record, its place in the queue (priority), the time stamps it
// takes (duration by depth against the thread count), its name and its NODE
// event line.
#include "minlp/nodes/node_task.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/number_format.h"

namespace zorvan {

namespace {

// Priority of a root pass: before every other node of its restart.
constexpr double kRootPriority = -3.0;
// mip_selectrule 1: depth first.
constexpr std::int32_t kDepthFirst = 1;
// From this depth on a node task takes the longest duration.
constexpr std::int64_t kDeepNode = 16;
constexpr std::int64_t kLongestDuration = 4;

std::shared_ptr<NodeNLPBB> required(std::shared_ptr<NodeNLPBB> node) {
  if (!node) throw std::invalid_argument("A node task needs a node.");
  return node;
}

}  // namespace

NodeTask::NodeTask(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node, Counter cutting_plane_round,
                   const double *start_point, Counter multi_start_solve_id)
    : bnblib::AbstractTask(creator.get_machine()),
      ZorvanTask(creator, required(std::move(node)), cutting_plane_round),
      initial_point_(copy_variable_vector(creator.get_machine().context_, start_point)),
      multi_start_solve_id_(multi_start_solve_id) {
  node_lists = get_node_shared()->list_sizes();
}

NodeTask::~NodeTask() = default;

std::unique_ptr<bnblib::TaskDynamicData> NodeTask::create_dynamic_data() {
  return std::make_unique<NodeTaskDynamicData>(*this);
}

bool NodeTask::is_root() const { return !node->father; }

std::shared_ptr<NodeNLPBB> NodeTask::get_root_node() const {
  std::shared_ptr<bnblib::AbstractNode> at = node;
  while (at->father) at = at->father;
  return std::static_pointer_cast<NodeNLPBB>(at);
}

std::shared_ptr<NodeNLPBB> NodeTask::get_node_shared() const { return std::static_pointer_cast<NodeNLPBB>(node); }

std::vector<double> NodeTask::get_priority() const {
  const auto restart = static_cast<double>(get_task_info().restart_index);
  if (is_root()) return {restart, kRootPriority};
  const NodeNLPBB &n = *get_node_shared();
  const double depth = -static_cast<double>(n.depth);
  const double decision = n.branching_decision ? n.branching_decision->priority_ : 0.0;
  if (get_machine().context_->options.mip_selectrule == kDepthFirst)
    return {restart, 0.0, depth, n.priority_value, decision};
  return {restart, 0.0, n.priority_value, depth, decision};
}

// 1 while the node's level (2^depth nodes) fits the workers, 2 up to four
// times, 3 up to eight times the workers, else 4.
std::int64_t NodeTask::get_duration() const {
  const std::int64_t depth = node->depth;
  if (depth >= kDeepNode) return kLongestDuration;
  const std::int64_t level = std::int64_t{1} << depth;
  const std::int64_t workers = get_machine().parameters_.number_of_threads;
  if (level <= workers) return 1;
  if (level <= 4 * workers) return 2;
  if (level <= 8 * workers) return 3;
  return kLongestDuration;
}

std::string NodeTask::get_name() const {
  return std::to_string(get_task_info().restart_index) + "_" + node->get_string_id() + "_" +
         std::to_string(parameters.cutting_plane_round + 1) + "_" + std::to_string(multi_start_solve_id_);
}

std::string NodeTask::get_extra(const bnblib::TaskDynamicData &data) const {
  const NodeNLPBB &n = *get_node_shared();
  double bound;
  {
    const std::lock_guard<std::mutex> lock(n.mutex_);
    bound = n.bound;
  }
  const std::string decision = n.branching_decision ? n.branching_decision->to_string() : "NONE";
  return "{\"RESTART_ID\": " + std::to_string(get_task_info().restart_index) + ", \"SOLUTION_VALUE\": \"" +
         format_fixed(best_solution_value(static_cast<const DynamicData &>(data))) +
         "\", \"TYPE\": \"NODE\", \"BOUND\": " + format_fixed(bound) + ", \"BRANCHING_DECISION\": \"" + decision +
         "\", \"DEPTH\": " + std::to_string(n.depth) +
         ", \"CUTTING_PLANE_ROUND\": " + std::to_string(parameters.cutting_plane_round + 1) +
         ",\"MULTI_START_SOLVE_ID\": " + std::to_string(multi_start_solve_id_ + 1) + "}";
}

std::unique_ptr<ZorvanTask> new_node_task(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                          Counter cutting_plane_round, const double *start_point,
                                          Counter multi_start_solve_id) {
  return std::make_unique<NodeTask>(creator, std::move(node), cutting_plane_round, start_point,
                                    multi_start_solve_id);
}

}  // namespace zorvan
