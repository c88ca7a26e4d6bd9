// The solver task base: publishing a run record, the measures of its
// solutions, the per-task debug log, and running out of memory in a task.
#include "minlp/driver/zorvan_task.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/solution.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using drivertest::ScriptedTask;
using zorvan::ZorvanTask;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class RunRecord : public drivertest::MachineStateTest {
 protected:
  void SetUp() override {
    MachineStateTest::SetUp();
    task = std::make_unique<ScriptedTask>(*machine, nullptr);
  }
  // A run record that started at the current time stamp.
  std::unique_ptr<ZorvanTask::DynamicData> record() {
    auto data = std::make_unique<ZorvanTask::DynamicData>(*task);
    data->time_stamp_data = &cur();
    return data;
  }
  std::shared_ptr<zorvan::Solution> solution(double objective, double error = 0.0, double x0 = 1.0) {
    const double x[] = {x0, 1.0, 0.5};
    return std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, nullptr, objective, error, 0.0, 1.0,
                                              "TEST", 0);
  }
  std::unique_ptr<ScriptedTask> task;
};

TEST_F(RunRecord, PublishesStatisticsSolutionsLazyCutsAndTimes) {
  const auto row = [] {
    return std::make_shared<const zorvan::Cut>(zorvan::CUT_LAZY_CONSTRAINT, std::vector<std::int32_t>{0, 2},
                                               std::vector<double>{1.0, -1.0}, -DBL_MAX, 2.0);
  };
  for (int k = 0; k < 9; ++k) drivertest::offer(zc.get(), next(), 10.0 + k);  // nine of the ten places
  auto first = record();
  auto second = record();
  first->nlp_statistics.nlp_solves = 2;
  second->nlp_statistics.nlp_solves = 3;
  first->solutions = {solution(5.0), solution(50.0)};  // the second is dropped once the pool is full
  second->solutions = {solution(5.0), solution(7.0, 0.0, 2.0)};  // an equivalent of the first and a new one
  first->lazy_constraints = {row()};
  second->lazy_constraints = {row()};
  first->lazy_constraint_time = 0.5;
  second->lazy_constraint_time = 0.25;
  ZorvanTask::publish_results(*first, next());
  ZorvanTask::publish_results(*second, next());
  EXPECT_EQ(next().nlp_statistics.nlp_solves, 5);
  std::vector<double> objectives;
  for (const auto &s : next().solution_pool_->get_solutions())
    objectives.push_back(static_cast<const zorvan::Solution &>(*s).objective);
  EXPECT_EQ(objectives, (std::vector<double>{5.0, 7.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0}));
  EXPECT_EQ(next().lazy_constraints.size(), 1u);
  EXPECT_EQ(next().lazy_constraint_time, 0.75);
}

TEST_F(RunRecord, BestSolutionValue) {
  auto data = record();
  EXPECT_EQ(zorvan::best_solution_value(*data), kInfinity);
  data->solutions = {solution(kNaN), solution(3.0), solution(kNaN), solution(1.0, 1.0)};
  EXPECT_EQ(zorvan::best_solution_value(*data), 1.0);
  zc->objGoal = 1;
  EXPECT_EQ(zorvan::best_solution_value(*data), 3.0);
  data->solutions.clear();
  EXPECT_EQ(zorvan::best_solution_value(*data), -kInfinity);
  data->solutions = {solution(kNaN)};
  EXPECT_EQ(zorvan::best_solution_value(*data), -kInfinity);
}

TEST_F(RunRecord, HasImprovedBestSolution) {
  auto data = record();
  EXPECT_FALSE(ZorvanTask::has_improved_best_solution(*data));
  data->solutions = {solution(6.0)};
  EXPECT_TRUE(ZorvanTask::has_improved_best_solution(*data));  // the starting pool is empty
  drivertest::offer(zc.get(), cur(), 5.0);
  EXPECT_FALSE(ZorvanTask::has_improved_best_solution(*data));
  data->solutions.push_back(solution(4.0));
  EXPECT_TRUE(ZorvanTask::has_improved_best_solution(*data));
}

// Each task writes its own log, named by its start-order number; a second
// open keeps the open file.
// A main context writing into a scratch directory.
class TaskDebugLog : public ::testing::Test {
 protected:
  void SetUp() override {
    drivertest::add_three_variables(zc.get());
    zc->options.outlev = 0;
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", (directory.path() + "/").c_str()), 0);
  }
  const zvtest::ScratchDir directory;
  zvtest::ContextFixture zc;
};

TEST_F(TaskDebugLog, NamedByTheStartOrderAndOpenedOnce) {
  constexpr int kChildren = 17;
  const drivertest::RootTaskSlot root([](ScriptedTask &task) {
    for (int k = 0; k < kChildren; ++k) {
      task.add_task(std::make_unique<ScriptedTask>(task, [](ScriptedTask &self) {
        auto &data = static_cast<ZorvanTask::DynamicData &>(*self.get_machine().get_task_dynamic_data(&self));
        ZorvanTask::open_debug_log(data);
        data.debug_log << "first ";
        ZorvanTask::open_debug_log(data);
        data.debug_log << "second";
      }));
    }
  });
  zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
  ASSERT_EQ(machine.run(), 0);
  EXPECT_EQ(zvtest::readAll(directory.path("zdbg_mip_17.log")), "first second");
  EXPECT_EQ(zvtest::readAll(directory.path("zdbg_mip_1.log")), "first second");
  EXPECT_EQ(zvtest::readAll(directory.path("zdbg_mip_0.log")), "");  // the root task wrote none
}

// A log that cannot be opened drops what is written, and says nothing.
TEST_F(TaskDebugLog, AFailedOpenIsSilent) {
  ASSERT_EQ(std::system(("mkdir '" + directory.path("zdbg_mip_0.log") + "'").c_str()), 0);  // no file there
  static bool opened;
  opened = true;
  const drivertest::RootTaskSlot root([](ScriptedTask &task) {
    auto &data = static_cast<ZorvanTask::DynamicData &>(*task.get_machine().get_task_dynamic_data(&task));
    ZorvanTask::open_debug_log(data);
    data.debug_log << "dropped";
    opened = data.debug_log.is_open();
  });
  zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
  testing::internal::CaptureStderr();
  ASSERT_EQ(machine.run(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(opened);
}

// What a task's run raises: running out of memory (the allocators' fatal
// error, std::bad_alloc) becomes out_of_memory of the targeted time stamp and
// the run goes on; any other failure is an internal error of the machine.
TEST(TaskFailure, OutOfMemoryIsAResultOtherFailuresStopTheMachine) {
  struct Case {
    const char *what;
    ScriptedTask::Script script;
    std::int32_t status;
    bool out_of_memory;
  };
  const std::vector<Case> cases = {
      {"allocation failure", [](ScriptedTask &self) {
         const zvtest::ForcedAllocationFailure failure(0);
         double *block = nullptr;
         allocDoubles(self.get_machine().context_, &block, 8);
       },
       0, true},
      {"std::bad_alloc", [](ScriptedTask &) { throw std::bad_alloc(); }, 0, true},
      {"fatal -503", [](ScriptedTask &) { throw ZvFatalError{-503}; }, 0, true},
      {"fatal -600", [](ScriptedTask &) { throw ZvFatalError{-600}; }, 1, false},
      {"logic error", [](ScriptedTask &) { throw std::logic_error("broken"); }, 1, false},
      {"nothing", [](ScriptedTask &) {}, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    drivertest::add_three_variables(zc.get());
    const ScriptedTask::Script script = c.script;
    const drivertest::RootTaskSlot root([script](ScriptedTask &task) {
      task.add_task(std::make_unique<ScriptedTask>(task, script));
    });
    const zvtest::OutputCapture output(zc.get());
    zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters(2, 2));
    testing::internal::CaptureStderr();
    const std::int32_t status = machine.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the report goes through the host's routine
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(output.text().find("\nInternal error:\n===============\n") == std::string::npos, c.status == 0)
        << output.text();
    if (c.status == 0) {
      const auto &data = static_cast<const zorvan::TimeStampData &>(machine.get_current_time_stamp_data());
      EXPECT_EQ(data.out_of_memory, c.out_of_memory);
    }
  }
}

}  // namespace
