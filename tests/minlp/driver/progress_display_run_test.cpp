// Whole runs of the root task with stand-in node tasks that grow a small
// tree, publishing bounds, open and processed nodes and leaf solutions: the
// log is the same on every run with 2, 4 and 8 threads on batches of four
// whatever order the results arrive in, one thread repeats its own log, and
// the host's node routine stops a run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "minlp/driver/root_task_fixtures.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/node_nlpbb.h"

namespace {

using drivertest::ScriptedTask;
using zorvan::NodeNLPBB;

constexpr int kSleepMicroseconds = 50;
constexpr double kRootValue = 2.125;

// The node's number in a complete binary tree, the root being 1.
int node_number(const bnblib::AbstractNode &node) {
  return node.father ? 2 * node_number(*node.father) + static_cast<int>(node.position) : 1;
}

// An inner node branches in two, its children's values a little below its
// own; a leaf closes with a feasible solution of its value. All node fields
// change under the machine lock, when the task publishes.
void grow(ScriptedTask &self, int tree_depth) {
  auto node = std::static_pointer_cast<NodeNLPBB>(self.node);
  const int number = node_number(*node);
  std::this_thread::sleep_for(std::chrono::microseconds(kSleepMicroseconds * (number % 5)));
  const double value = kRootValue - 0.001 * number;
  const bool leaf = node->depth >= tree_depth;
  std::vector<std::shared_ptr<NodeNLPBB>> children;
  if (!leaf) {
    for (int k = 0; k < 2; ++k) {
      auto child = std::make_shared<NodeNLPBB>();
      child->father = node;
      child->depth = node->depth + 1;
      child->position = k;
      child->reverse_position = 1 - k;
      children.push_back(child);
      self.add_task(roottest::make_stand_in_node_task(self, child));
    }
  }
  zorvan::MachineGlobalData &machine = self.get_machine();
  const double x[] = {1.0, 1.0}, c[] = {3.0, 0.0};
  const auto solution =
      std::make_shared<zorvan::Solution>(machine.context_, x, nullptr, nullptr, c, value, 0.0, 0.0, 1.0, "LEAF", 0);
  machine.update_targeted_time_stamp_data(&self, [&](bnblib::AbstractTimeStampData &data) {
    auto &t = static_cast<zorvan::TimeStampData &>(data);
    {
      const std::lock_guard<std::mutex> lock(node->mutex_);
      if (leaf) {
        node->bound = -std::numeric_limits<double>::infinity();  // closed, maximising
      } else {
        node->children_bounds = {value - 0.001, value - 0.002};
        node->bound = value - 0.001;
      }
    }
    t.bound_updates.push_back(node);
    t.nodes_processed += 1;
    t.open_nodes += static_cast<zorvan::Counter>(children.size()) - 1;
    t.max_depth = std::max<zorvan::Counter>(t.max_depth, node->depth);
    if (leaf) t.solution_pool_->insert(solution);
  });
}

struct RunResult {
  std::string log;
  std::int32_t status = 0;
  zorvan::Counter nodes = 0;
  std::int32_t user_stop_code = 0;
};

class DisplayRun : public roottest::F4cContext {
 protected:
  // A run with that many threads over a tree of that depth.
  RunResult run(std::int64_t threads, int tree_depth = 4) {
    reset();
    zc->options.mip_restart = 0;
    zc->options.mip_outinterval = 2;
    zc->pre_convexity = 1;
    if (node_routine) node_routine();
    const roottest::StandInTasks tasks;
    roottest::node_script() = [tree_depth](ScriptedTask &self) { grow(self, tree_depth); };
    const bnbtest::OpenMpTeam team(static_cast<int>(threads));
    zorvan::MachineGlobalData machine(zc, drivertest::parameters(threads, 4));
    RunResult result;
    result.status = machine.run();
    result.log = out->text();
    result.nodes = static_cast<const zorvan::TimeStampData &>(machine.get_current_time_stamp_data()).nodes_processed;
    result.user_stop_code = machine.user_stop_code_;
    return result;
  }
  std::function<void()> node_routine;  // installs the host's node routine
};

TEST_F(DisplayRun, TheLogDoesNotDependOnTheWorkersOfABatch) {
  const RunResult first = run(2);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.nodes, 31);
  EXPECT_NE(first.log.find("\nTree search\n"), std::string::npos) << first.log;
  EXPECT_NE(first.log.find("2.10900 LEAF"), std::string::npos) << first.log;  // the best leaf, 16
  for (const std::int64_t threads : {2, 4, 8}) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      SCOPED_TRACE(threads);
      const RunResult again = run(threads);
      EXPECT_EQ(again.log, first.log);
      EXPECT_EQ(again.nodes, first.nodes);
    }
  }
  // One thread runs one task per time stamp: the best leaf closes nodes
  // that a batch of four opens before it is known.
  const RunResult one = run(1);
  EXPECT_EQ(one.status, 0);
  EXPECT_LT(one.nodes, first.nodes);
  EXPECT_NE(one.log.find("2.10900 LEAF"), std::string::npos) << one.log;
  const RunResult again = run(1);
  EXPECT_EQ(again.log, one.log);
  EXPECT_EQ(again.nodes, one.nodes);
}

int stop_on_third_call(ZV_context_ptr, const double *, const double *, void *user) {
  return ++*static_cast<int *>(user) == 3 ? -504 : 0;
}

TEST_F(DisplayRun, TheNodeRoutineStopsTheRun) {
  const RunResult full = run(2, 8);
  EXPECT_EQ(full.nodes, 511);
  EXPECT_EQ(full.user_stop_code, 0);
  int calls = 0;
  node_routine = [&] { ASSERT_EQ(ZV_set_mip_node_callback(zc, stop_on_third_call, &calls), 0); };
  const RunResult stopped = run(2, 8);
  EXPECT_EQ(stopped.status, 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(stopped.user_stop_code, -504);
  EXPECT_LT(stopped.nodes, 63);
}

}  // namespace
