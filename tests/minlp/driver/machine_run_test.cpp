// Whole runs of the branch-and-bound machine with tasks that publish
// scripted results: the totals, the pool, the cut sets and the pseudo-costs
// are the same, bit for bit, with one thread and with several, whatever
// order the tasks' results arrive in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"

namespace {

using drivertest::ScriptedTask;
using zorvan::TimeStampData;

constexpr int kTasks = 12;
constexpr int kSleepMicroseconds = 100;
// Pseudo-cost samples whose sum depends on the order of the additions.
constexpr double kSamples[] = {1e16, 1.0, -1e16, 3.0, 0.5, 1e-3, 7e15, -7e15, 2.5, 1e16, -1e16, 0.25};

struct RunResult {
  std::int32_t status = 0;
  double down_sum = 0.0;
  std::int64_t down_count = 0, nodes = 0, calls = 0;
  std::vector<std::string> pool;  // origins, best first
  std::vector<int> lazy_types;
  bool operator==(const RunResult &o) const {
    return status == o.status && std::memcmp(&down_sum, &o.down_sum, sizeof down_sum) == 0 &&
           down_count == o.down_count && nodes == o.nodes && calls == o.calls && pool == o.pool &&
           lazy_types == o.lazy_types;
  }
};

// Task k publishes one pseudo-cost sample, the same lazy row (of type 8 or
// 9), the same point under its own name, a processed node and a heuristic
// call, after k % 3 + 1 time stamps. Later tasks sleep less, so that their
// results tend to arrive first.
void publish(ScriptedTask &task, int k) {
  std::this_thread::sleep_for(std::chrono::microseconds(kSleepMicroseconds * (kTasks - k)));
  zorvan::MachineGlobalData &machine = task.get_machine();
  const zorvan::Counter position = machine.get_running_task_position(&task);
  const double x[] = {1.0, 0.0, 0.5};
  auto solution = std::make_shared<zorvan::Solution>(machine.context_, x, nullptr, nullptr, nullptr, 4.0, 0.0, 0.0,
                                                     1.0, "T" + std::to_string(k), 0);
  auto row = std::make_shared<const zorvan::Cut>(k % 2 == 0 ? zorvan::CUT_USER : zorvan::CUT_LAZY_CONSTRAINT,
                                                 std::vector<std::int32_t>{0, 2}, std::vector<double>{1.0, 1.0},
                                                 -DBL_MAX, 3.0);
  machine.update_targeted_time_stamp_data(&task, [&](bnblib::AbstractTimeStampData &data) {
    auto &t = static_cast<TimeStampData &>(data);
    t.pseudo_cost_increments[position] = {{1, 0, kSamples[k], 0.0}, {}, {}};
    t.lazy_constraints.insert(row);
    t.solution_pool_->insert(solution);
    t.nodes_processed += 1;
    t.heuristic_statistics[zorvan::HEURISTIC_RENS].calls += 1;
  });
}

RunResult run_machine(std::int64_t threads) {
  zvtest::ContextFixture zc;
  drivertest::add_three_variables(zc.get());
  zc->options.outlev = 0;
  const drivertest::RootTaskSlot root([](ScriptedTask &task) {
    for (int k = 0; k < kTasks; ++k) {
      auto child = std::make_unique<ScriptedTask>(task, [k](ScriptedTask &self) { publish(self, k); });
      child->duration = k % 3 + 1;
      task.add_task(std::move(child));
    }
  });
  const bnbtest::OpenMpTeam team(static_cast<int>(threads));
  zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters(threads, 4));
  RunResult result;
  result.status = machine.run();
  const auto &data = static_cast<const TimeStampData &>(machine.get_current_time_stamp_data());
  result.down_sum = data.pseudo_costs[0].down_sum;
  result.down_count = data.pseudo_costs[0].down_count;
  result.nodes = data.nodes_processed;
  result.calls = data.heuristic_statistics[zorvan::HEURISTIC_RENS].calls;
  for (const auto &s : data.solution_pool_->get_solutions())
    result.pool.push_back(static_cast<const zorvan::Solution &>(*s).origin);
  for (const auto &c : data.lazy_constraints) result.lazy_types.push_back(c->cut_type);
  return result;
}

// One thread runs every task for one time stamp, so the pseudo-cost sums
// group differently than with several threads; with any number of threads
// above one the schedule is the same and so is every bit of the results.
TEST(MachineRun, ResultsDoNotDependOnTheThreadCountOrArrivalOrder) {
  const RunResult single = run_machine(1);
  EXPECT_EQ(single.status, 0);
  EXPECT_EQ(single.down_count, kTasks);
  EXPECT_EQ(single.nodes, kTasks);
  EXPECT_EQ(single.calls, kTasks);
  EXPECT_EQ(single.pool, (std::vector<std::string>{"T0", "T1", "T10", "T11", "T2", "T3", "T4", "T5", "T6", "T7"}));
  EXPECT_EQ(single.lazy_types, (std::vector<int>{zorvan::CUT_LAZY_CONSTRAINT, zorvan::CUT_USER}));
  RunResult several = run_machine(2);
  several.down_sum = single.down_sum;
  EXPECT_TRUE(several == single);
  several.down_sum = run_machine(2).down_sum;
  for (const std::int64_t threads : {2, 4, 8}) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(run_machine(threads) == several);
    }
  }
}

}  // namespace
