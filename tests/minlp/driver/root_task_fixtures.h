// Fixtures of the root-task and display tests: stand-in node and heuristic
// tasks installed in the factory slots (with the built-in root task), which
// record what was made and what ran, and a main context holding the small
// maximisation F4c with named variables, ready for evaluations.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/task_factories.h"
#include "minlp/nodes/node_nlpbb.h"
#include "support/test_support.h"

namespace roottest {

// A task made by a stand-in factory, in the order of the factory calls.
struct MadeTask {
  std::string kind;  // "node", "repair", "misqp" or "local search <set name>"
  bool has_point = false;
  std::vector<double> point;  // the node task's start point or the repair point
  zorvan::Counter round = 0;
  zorvan::Counter multi_start_solve_id = 0;
  std::shared_ptr<bnblib::AbstractNode> node;
};

// A stand-in task when it ran.
struct RanTask {
  std::string kind;
  std::string task_id;  // string id in the task tree: the registration order under the root task
  zorvan::Counter restart_index = 0;
  zorvan::Counter time_stamp_restart_index = 0;  // of the time stamp it started at
};

// The slots the stand-ins fill.
enum Slot : unsigned { kNodeSlot = 1, kRepairSlot = 2, kMisqpSlot = 4, kLocalSearchSlot = 8, kAllSlots = 15 };

// Installs the stand-ins for the lifetime of the object; the others slots
// stay empty. Each stand-in node task runs node_script(), or without one
// processes its node: the root of restart 0 asks for the restart, any other
// node closes. The other stand-ins do nothing.
class StandInTasks {
 public:
  explicit StandInTasks(unsigned slots = kAllSlots);
  ~StandInTasks();
  StandInTasks(const StandInTasks &) = delete;
  StandInTasks &operator=(const StandInTasks &) = delete;

  std::vector<MadeTask> made() const;
  std::vector<RanTask> ran() const;  // in string-id order

 private:
  zorvan::TaskFactories saved_;
};

using NodeScript = std::function<void(drivertest::ScriptedTask &)>;
NodeScript &node_script();

// A node task made by task (as the stand-in factory makes it) for node.
std::unique_ptr<zorvan::ZorvanTask> make_stand_in_node_task(zorvan::ZorvanTask &task,
                                                            std::shared_ptr<zorvan::NodeNLPBB> node);

// F4c (maximise 1.1 x + y, x, y integer in [0, 5]; (1, 1) is feasible,
// (2, 2) and (0.5, 0.5) are not) with names "x" and "y", its output
// captured, output level 1 of the branch and bound, the solve's clocks
// started.
class F4cContext : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // A fresh context.
  void reset();
  void TearDown() override;

  ZV_context *zc = nullptr;
  std::unique_ptr<zvtest::OutputCapture> out;

 private:
  std::unique_ptr<zvtest::ContextFixture> fixture_;
};

// The count of text in log.
int occurrences(const std::string &log, const std::string &text);

}  // namespace roottest
