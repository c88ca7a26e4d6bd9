/*
 * Builds the surroundings of a node-task test: a machine, a scripted task that acts as creator,
 * and nodes linked to their fathers. Tasks made by task_on take their restart index from the
 * creator and stay with the caller until started hands them to the machine. Only then can
 * record_of find their record.
 */
#include "minlp/nodes/node_task_fixture.h"

#include <utility>

#include "minlp/branching/branching_decision_variable.h"

namespace nodetest {

void NodeTaskTest::SetUp() {
  MachineStateTest::SetUp();
  creator = std::make_unique<drivertest::ScriptedTask>(*machine, nullptr);
  creator->get_task_info().restart_index = 0;
  root_node = machine->create_root_node(0);
}

void NodeTaskTest::reset_machine() {
  // The creator was built on the old machine, so it goes before that machine is replaced.
  creator.reset();
  machine = std::make_unique<drivertest::StateMachine>(zc.get(), drivertest::parameters());
  machine->set_time_stamp(0);
  creator = std::make_unique<drivertest::ScriptedTask>(*machine, nullptr);
  creator->get_task_info().restart_index = 0;
}

std::unique_ptr<zorvan::NodeTask> NodeTaskTest::task_on(std::shared_ptr<zorvan::NodeNLPBB> node,
                                                        zorvan::Counter cutting_plane_round,
                                                        const double *start_point,
                                                        zorvan::Counter multi_start_solve_id) {
  return std::make_unique<zorvan::NodeTask>(*creator, std::move(node), cutting_plane_round, start_point,
                                            multi_start_solve_id);
}

zorvan::NodeTask &NodeTaskTest::started(std::shared_ptr<zorvan::NodeNLPBB> node, zorvan::Counter position) {
  return started(task_on(std::move(node)), position);
}

zorvan::NodeTask &NodeTaskTest::started(std::unique_ptr<zorvan::NodeTask> task, zorvan::Counter position) {
  // The reference is taken before the move, which leaves the pointer empty; from then on the
  // machine holds the task.
  zorvan::NodeTask &raw = *task;
  machine->start(std::move(task), position);
  return raw;
}

zorvan::NodeTaskDynamicData &NodeTaskTest::record_of(zorvan::NodeTask &task) {
  // The cast is unchecked and relies on the record of a node task being a NodeTaskDynamicData.
  return static_cast<zorvan::NodeTaskDynamicData &>(*machine->get_task_dynamic_data(&task));
}

std::shared_ptr<zorvan::NodeNLPBB> NodeTaskTest::child(const std::shared_ptr<zorvan::NodeNLPBB> &father,
                                                       std::int64_t variable, double value, double lower,
                                                       double upper) {
  auto node = std::make_shared<zorvan::NodeNLPBB>();
  node->father = father;
  node->depth = father->depth + 1;
  node->branching_decision = std::make_unique<zorvan::BranchingDecisionVariable>(variable, value, lower, upper, 0.0);
  // The father gains one entry per child, holding its own bound at the time of the call, so a
  // later change of that bound does not reach the entry.
  father->children_bounds.push_back(father->bound);
  return node;
}

}  // namespace nodetest
