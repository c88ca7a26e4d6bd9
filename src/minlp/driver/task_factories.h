// Factory slots for the tasks that the root task and the node tasks create
// before their own code is part of the build. An empty slot makes the caller
// answer that the task is not available; tests install stand-ins. The table
// is process-wide and written only between runs.
#pragma once

#include <cstdint>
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
// A dichotomic rounding task of a node pass for direction (0 up, 1 down):
// (creator, its run record, node, round, solved sub-context, direction);
// none when the task's rounding test refuses the direction.
using DichotomicRoundingTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator,
                                                                      ZorvanTask::DynamicData &data,
                                                                      std::shared_ptr<bnblib::AbstractNode> node,
                                                                      Counter cutting_plane_round,
                                                                      ZV_context *solved, int direction);
// A feasibility pump from a point of n values.
using FeasibilityPumpTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator,
                                                                   std::shared_ptr<bnblib::AbstractNode> node,
                                                                   Counter cutting_plane_round, const double *point);
// An MPEC or RENS task from the solved sub-context of a node pass.
using MpecTaskFactory = MisqpTaskFactory;
using RensTaskFactory = MisqpTaskFactory;
// A dive of kind 4 to 8 from the solved sub-context, with a reference point
// (n values) or null.
using DivingTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator,
                                                          std::shared_ptr<bnblib::AbstractNode> node,
                                                          Counter cutting_plane_round, ZV_context *solved,
                                                          std::int32_t kind, const double *reference_point);
// A RINS task from the solved sub-context and an incumbent (n values).
using RinsTaskFactory = std::unique_ptr<ZorvanTask> (*)(ZorvanTask &creator,
                                                        std::shared_ptr<bnblib::AbstractNode> node,
                                                        Counter cutting_plane_round, ZV_context *solved,
                                                        const double *incumbent);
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
  DichotomicRoundingTaskFactory dichotomic_rounding_task = nullptr;
  FeasibilityPumpTaskFactory feasibility_pump_task = nullptr;
  MpecTaskFactory mpec_task = nullptr;
  DivingTaskFactory diving_task = nullptr;
  RensTaskFactory rens_task = nullptr;
  RinsTaskFactory rins_task = nullptr;
};

// The installed factories; every task is built in (tests install stand-ins).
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
// The tasks a node pass schedules (labels "dichotomic rounding",
// "feasibility pump", "MPEC", "diving", "RENS", "RINS", "local search").
std::unique_ptr<ZorvanTask> make_dichotomic_rounding_task(ZorvanTask &creator, ZorvanTask::DynamicData &data,
                                                          std::shared_ptr<bnblib::AbstractNode> node,
                                                          Counter cutting_plane_round, ZV_context *solved,
                                                          int direction);
std::unique_ptr<ZorvanTask> make_feasibility_pump_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                                       Counter cutting_plane_round, const double *point);
std::unique_ptr<ZorvanTask> make_mpec_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *solved);
std::unique_ptr<ZorvanTask> make_diving_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                             Counter cutting_plane_round, ZV_context *solved, std::int32_t kind,
                                             const double *reference_point);
std::unique_ptr<ZorvanTask> make_rens_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *solved);
std::unique_ptr<ZorvanTask> make_rins_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *solved, const double *incumbent);
std::unique_ptr<ZorvanTask> make_node_local_search_task(ZorvanTask &creator, const LocalSearchParameters &parameters);

}  // namespace zorvan
