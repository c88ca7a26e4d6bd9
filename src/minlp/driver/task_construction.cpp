// Making the node and heuristic tasks through the installed factory slots.
// A node task is essential: without it the search cannot run. A heuristic
// is not: without it the search goes on, and says so once.
#include <stdexcept>
#include <utility>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/task_factories.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Each label is both the text in the warning and the key that marks it as given, so two heuristics
// sharing a label would silence each other.
constexpr char kRepairLabel[] = "repair";
constexpr char kMisqpLabel[] = "MISQP";
constexpr char kLocalSearchLabel[] = "local search";

}  // namespace

// The insert's result decides who prints: of several tasks that find the same slot empty at once,
// one gets true and logs, and the others return early.
void MachineGlobalData::warn_unavailable_heuristic(const std::string &label) {
  {
    // The lock covers the set alone and is released before the message is written, so no task
    // waits on output while holding it.
    const std::lock_guard<std::mutex> lock(unavailable_heuristics_mutex_);
    if (!unavailable_heuristics_.insert(label).second) return;
  }
  logMessage(context_, "WARNING: The %s heuristic is not available in this build of Zorvan.\n", label.c_str());
}

void require_node_tasks() {
  if (installed_task_factories().node_task == nullptr)
    throw std::logic_error("Node tasks are not available in this build of Zorvan.");
}

std::unique_ptr<ZorvanTask> make_node_task(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                           Counter cutting_plane_round, const double *start_point,
                                           Counter multi_start_solve_id) {
  // Checked first because calling through a null function pointer is undefined behaviour. The
  // check also comes before node is moved from.
  require_node_tasks();
  std::unique_ptr<ZorvanTask> task = installed_task_factories().node_task(
      creator, std::move(node), cutting_plane_round, start_point, multi_start_solve_id);
  // A null result is an error here, while the repair and MISQP makers hand their factory's result
  // to the caller unchecked.
  if (!task) throw std::logic_error("The node-task factory returned 'nullptr'.");
  return task;
}

std::unique_ptr<ZorvanTask> make_repair_task(ZorvanTask &creator, const double *point) {
  // The slot is read once into a local, so the pointer tested is the pointer called.
  const RepairTaskFactory factory = installed_task_factories().repair_task;
  if (factory == nullptr) {
    creator.get_machine().warn_unavailable_heuristic(kRepairLabel);
    return nullptr;
  }
  return factory(creator, point);
}

std::unique_ptr<ZorvanTask> make_misqp_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                            Counter cutting_plane_round, ZV_context *context) {
  const MisqpTaskFactory factory = installed_task_factories().misqp_task;
  if (factory == nullptr) {
    creator.get_machine().warn_unavailable_heuristic(kMisqpLabel);
    return nullptr;
  }
  return factory(creator, std::move(node), cutting_plane_round, context);
}

// An empty vector has two meanings: a slot was empty, which is warned about, or there were no
// parameter sets, which is silent. Both slots are needed, since the sets from one are the
// arguments of the other.
std::vector<std::unique_ptr<ZorvanTask>> make_local_search_tasks(ZorvanTask &creator) {
  const TaskFactories &factories = installed_task_factories();
  std::vector<std::unique_ptr<ZorvanTask>> tasks;
  if (factories.local_search_task == nullptr || factories.local_search_parameters == nullptr) {
    creator.get_machine().warn_unavailable_heuristic(kLocalSearchLabel);
    return tasks;
  }
  // The returned vector of sets lives until the loop ends, so the references into it stay valid. A
  // null task would be stored as it is.
  for (const LocalSearchParameters &set : factories.local_search_parameters(creator.get_machine().context_))
    tasks.push_back(factories.local_search_task(creator, set));
  return tasks;
}

}  // namespace zorvan
