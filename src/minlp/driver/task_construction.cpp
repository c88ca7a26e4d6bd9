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

constexpr char kRepairLabel[] = "repair";
constexpr char kMisqpLabel[] = "MISQP";
constexpr char kLocalSearchLabel[] = "local search";
constexpr char kDichotomicRoundingLabel[] = "dichotomic rounding";
constexpr char kFeasibilityPumpLabel[] = "feasibility pump";
constexpr char kMpecLabel[] = "MPEC";
constexpr char kDivingLabel[] = "diving";
constexpr char kRensLabel[] = "RENS";
constexpr char kRinsLabel[] = "RINS";

// The slot's task; without a factory none, and the warning once per run.
template <typename Factory, typename... Arguments>
std::unique_ptr<ZorvanTask> make_heuristic(Factory factory, const char *label, ZorvanTask &creator,
                                           Arguments &&...arguments) {
  if (factory == nullptr) {
    creator.get_machine().warn_unavailable_heuristic(label);
    return nullptr;
  }
  return factory(creator, std::forward<Arguments>(arguments)...);
}

}  // namespace

void MachineGlobalData::warn_unavailable_heuristic(const std::string &label) {
  {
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
  require_node_tasks();
  std::unique_ptr<ZorvanTask> task = installed_task_factories().node_task(
      creator, std::move(node), cutting_plane_round, start_point, multi_start_solve_id);
  if (!task) throw std::logic_error("The node-task factory returned 'nullptr'.");
  return task;
}

std::unique_ptr<ZorvanTask> make_repair_task(ZorvanTask &creator, const double *point) {
  return make_heuristic(installed_task_factories().repair_task, kRepairLabel, creator, point);
}

std::unique_ptr<ZorvanTask> make_misqp_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                            Counter cutting_plane_round, ZV_context *context) {
  return make_heuristic(installed_task_factories().misqp_task, kMisqpLabel, creator, std::move(node),
                        cutting_plane_round, context);
}

std::unique_ptr<ZorvanTask> make_dichotomic_rounding_task(ZorvanTask &creator, ZorvanTask::DynamicData &data,
                                                          std::shared_ptr<bnblib::AbstractNode> node,
                                                          Counter cutting_plane_round, ZV_context *solved,
                                                          int direction) {
  return make_heuristic(installed_task_factories().dichotomic_rounding_task, kDichotomicRoundingLabel, creator, data,
                        std::move(node), cutting_plane_round, solved, direction);
}

std::unique_ptr<ZorvanTask> make_feasibility_pump_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                                       Counter cutting_plane_round, const double *point) {
  return make_heuristic(installed_task_factories().feasibility_pump_task, kFeasibilityPumpLabel, creator,
                        std::move(node), cutting_plane_round, point);
}

std::unique_ptr<ZorvanTask> make_mpec_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *solved) {
  return make_heuristic(installed_task_factories().mpec_task, kMpecLabel, creator, std::move(node),
                        cutting_plane_round, solved);
}

std::unique_ptr<ZorvanTask> make_diving_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                             Counter cutting_plane_round, ZV_context *solved, std::int32_t kind,
                                             const double *reference_point) {
  return make_heuristic(installed_task_factories().diving_task, kDivingLabel, creator, std::move(node),
                        cutting_plane_round, solved, kind, reference_point);
}

std::unique_ptr<ZorvanTask> make_rens_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *solved) {
  return make_heuristic(installed_task_factories().rens_task, kRensLabel, creator, std::move(node),
                        cutting_plane_round, solved);
}

std::unique_ptr<ZorvanTask> make_rins_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *solved, const double *incumbent) {
  return make_heuristic(installed_task_factories().rins_task, kRinsLabel, creator, std::move(node),
                        cutting_plane_round, solved, incumbent);
}

std::unique_ptr<ZorvanTask> make_node_local_search_task(ZorvanTask &creator, const LocalSearchParameters &parameters) {
  return make_heuristic(installed_task_factories().local_search_task, kLocalSearchLabel, creator, parameters);
}

std::vector<std::unique_ptr<ZorvanTask>> make_local_search_tasks(ZorvanTask &creator) {
  const TaskFactories &factories = installed_task_factories();
  std::vector<std::unique_ptr<ZorvanTask>> tasks;
  if (factories.local_search_task == nullptr || factories.local_search_parameters == nullptr) {
    creator.get_machine().warn_unavailable_heuristic(kLocalSearchLabel);
    return tasks;
  }
  for (const LocalSearchParameters &set : factories.local_search_parameters(creator.get_machine().context_))
    tasks.push_back(factories.local_search_task(creator, set));
  return tasks;
}

}  // namespace zorvan
