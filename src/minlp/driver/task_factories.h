// Factory slots for the tasks that the root task and the node tasks create
// before their own code is part of the build. An empty slot makes the caller
// answer that the task is not available; tests install stand-ins. The table
// is process-wide and written only between runs.
#pragma once

#include <memory>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "zorvan.h"

namespace zorvan {

class MachineGlobalData;
class NodeNLPBB;

// The machine's first task.
using RootTaskFactory = std::unique_ptr<ZorvanTask> (*)(MachineGlobalData &machine);
// A node task: (creator, node, round, start point or null, multistart id).
using NodeTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                                        Counter cutting_plane_round, const double *start_point,
                                                        Counter multi_start_solve_id);
// A repair task for an infeasible point of n values.
using RepairTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator, const double *point);
// A MISQP task: (creator, node or empty, round, solved context or null).
using MisqpTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator,
                                                         std::shared_ptr<bnblib::AbstractNode> node,
                                                         Counter cutting_plane_round, ZV_context *context);
// A local-search task for one parameter set.
using LocalSearchTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator,
                                                               const LocalSearchParameters &parameters);
// The parameter sets of the root's local searches.
using LocalSearchParametersFactory = std::vector<LocalSearchParameters> (*)(ZV_context *zc);

struct TaskFactories {
  RootTaskFactory root_task = nullptr;
  NodeTaskFactory node_task = nullptr;
  RepairTaskFactory repair_task = nullptr;
  MisqpTaskFactory misqp_task = nullptr;
  LocalSearchTaskFactory local_search_task = nullptr;
  LocalSearchParametersFactory local_search_parameters = nullptr;
};

// The installed factories; the root, node and local-search tasks are built
// in (InitialTask, NodeTask, LocalSearchTask), the other entries are empty
// until their tasks are part of the build.
const TaskFactories &installed_task_factories();
// Installs factories and returns the table it replaces.
TaskFactories install_task_factories(const TaskFactories &factories);

// Tasks from the installed slots, made by the running task creator and not
// yet registered.

// An empty slot throws "Node tasks are not available in this build of
// Zorvan." (a logic error: the run ends as an internal error).
void require_node_tasks();
std::unique_ptr<ZorvanTask> make_node_task(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node,
                                           Counter cutting_plane_round, const double *start_point,
                                           Counter multi_start_solve_id);
// An empty heuristic slot gives no task and prints, once per run for each
// heuristic, "WARNING: The <label> heuristic is not available in this build
// of Zorvan.".
std::unique_ptr<ZorvanTask> make_repair_task(ZorvanTask &creator, const double *point);
std::unique_ptr<ZorvanTask> make_misqp_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                            Counter cutting_plane_round, ZV_context *context);
// One local-search task per parameter set of the main context, in the sets'
// order.
std::vector<std::unique_ptr<ZorvanTask>> make_local_search_tasks(ZorvanTask &creator);

}  // namespace zorvan
