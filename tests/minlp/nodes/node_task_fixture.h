// Fixtures of the node-task tests: a machine over a main context of three
// variables (integer, binary, continuous in [-20, 20]) with time stamp 0
// current, a creating task of restart 0, the root node of restart 0 (root_node), and
// node tasks started on the test's thread as a worker would start them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/node_task_dynamic_data.h"

namespace nodetest {

class NodeTaskTest : public drivertest::MachineStateTest {
 protected:
  void SetUp() override;
  // A new machine with time stamp 0 current and a new creator of restart 0
  // on it; the nodes stay.
  void reset_machine();
  // A node task made by the creator (not registered).
  std::unique_ptr<zorvan::NodeTask> task_on(std::shared_ptr<zorvan::NodeNLPBB> node,
                                            zorvan::Counter cutting_plane_round = -1,
                                            const double *start_point = nullptr,
                                            zorvan::Counter multi_start_solve_id = 0);
  // A node task on node running at position, targeting the next time stamp.
  zorvan::NodeTask &started(std::shared_ptr<zorvan::NodeNLPBB> node, zorvan::Counter position);
  zorvan::NodeTask &started(std::unique_ptr<zorvan::NodeTask> task, zorvan::Counter position);
  zorvan::NodeTaskDynamicData &record_of(zorvan::NodeTask &task);
  // A child of father with the variable decision x_variable in [lower, upper]
  // at value, as child creation makes it (position 0).
  static std::shared_ptr<zorvan::NodeNLPBB> child(const std::shared_ptr<zorvan::NodeNLPBB> &father,
                                                  std::int64_t variable, double value, double lower,
                                                  double upper);

  std::unique_ptr<drivertest::ScriptedTask> creator;
  std::shared_ptr<zorvan::NodeNLPBB> root_node;
};

}  // namespace nodetest
