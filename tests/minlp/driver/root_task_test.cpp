// The root task: the "Initial points" block and the solutions it publishes,
// the repair, local-search, MISQP and root node tasks it registers (in that
// order, with their restart indices), the seed of its targeted time stamp,
// the event line, and what it does when a file cannot be read or a task is
// not part of the build.
#include "minlp/driver/initial_task.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/root_task_fixtures.h"
#include "minlp/driver/solution.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"

namespace {

using roottest::MadeTask;
using roottest::occurrences;
using roottest::RanTask;
using zorvan::TimeStampData;

class RootTask : public roottest::F4cContext {
 protected:
  // Runs a machine over the context with one thread; the final data's pool
  // origins and restart index.
  void run(std::int32_t expected_status = 0) {
    zorvan::MachineGlobalData machine(zc, drivertest::parameters());
    testing::internal::CaptureStderr();
    EXPECT_EQ(machine.run(), expected_status);
    errors = testing::internal::GetCapturedStderr();
    const auto &data = static_cast<const TimeStampData &>(machine.get_current_time_stamp_data());
    pool.clear();
    for (const auto &s : data.solution_pool_->get_solutions()) {
      const auto &solution = static_cast<const zorvan::Solution &>(*s);
      pool.push_back(solution.origin + (solution.feasible ? "+" : "-"));
    }
    restart_index = data.restart_index;
    convexity = data.convexity_status;
    if (!machine.root_nodes_.empty() && machine.root_nodes_.back())
      root_nodes = static_cast<int>(machine.root_nodes_.size());
  }
  std::string log() const { return out->text(); }
  void set_file(const char *option, const std::string &path) {
    ASSERT_EQ(ZV_set_char_param_by_name(zc, option, path.c_str()), 0);
  }

  const zvtest::ScratchDir directory;
  std::vector<std::string> pool;  // origin and + (feasible) or - (infeasible), best first
  zorvan::Counter restart_index = -2;
  std::int32_t convexity = -2;
  int root_nodes = 0;
  std::string errors;
};

constexpr char kFeasiblePointFile[] = "zorvan point file\nx 1\ny 1\n";    // objective 2.1
constexpr char kInfeasiblePointFile[] = "zorvan point file\nx 2\ny 2\n";  // rows violated

TEST_F(RootTask, WithoutPointsSaysSoAndTheRootStartsFromNone) {
  const roottest::StandInTasks tasks;
  zc->pre_convexity = -1;
  run();
  EXPECT_NE(log().find("\nInitial points\n--------------\n"
                       "No initial point provided for the root node relaxation.\n"
                       "No primal point provided for the MIP.\n"),
            std::string::npos)
      << log();
  EXPECT_TRUE(pool.empty());
  const std::vector<MadeTask> made = tasks.made();
  ASSERT_EQ(made.size(), 2u);  // restarts are on by default
  for (const MadeTask &task : made) {
    EXPECT_EQ(task.kind, "node");
    EXPECT_FALSE(task.has_point);
    EXPECT_EQ(task.round, -1);
    EXPECT_EQ(task.multi_start_solve_id, 0);
  }
  EXPECT_EQ(convexity, -1);  // the context's convexity result seeds the time stamp
}

// The file's point and the host's start point are both published; the root
// relaxation starts from the file's.
TEST_F(RootTask, FileAndHostStartPointsAreBothPublished) {
  const roottest::StandInTasks tasks;
  set_file("initptfile", directory.file("root.pt", kFeasiblePointFile));
  const double host[] = {2.0, 2.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, host), 0);
  run();
  const std::string expected = "Read root node initial point from \"" + directory.path("root.pt") +
                               "\":\n"
                               "    Objective value:    2.100000e+00\n"
                               "    Feasibility error:  0.000000e+00\n"
                               "    Feasible:           yes\n"
                               "Read provided root node initial point:\n"
                               "    Objective value:    4.200000e+00\n"
                               "    Feasibility error:  4.000000e+00\n"
                               "    Feasible:           no\n"
                               "No primal point provided for the MIP.\n";
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  EXPECT_EQ(pool, (std::vector<std::string>{"DBG+", "INIT-"}));
  for (const MadeTask &task : tasks.made()) {
    ASSERT_TRUE(task.has_point);
    EXPECT_EQ(task.point, (std::vector<double>{1.0, 1.0}));
  }
  EXPECT_EQ(occurrences(log(), "try to repair"), 0);  // root points are not repaired
}

// Each infeasible MIP primal point, from the file or from the host, gets a
// repair task for its own point; a feasible one gets none.
TEST_F(RootTask, InfeasibleMipPrimalPointsAreRepaired) {
  struct Case {
    const char *file;
    std::vector<double> host;  // empty: none
    std::vector<std::vector<double>> repaired;
  };
  const std::vector<Case> cases = {
      {kInfeasiblePointFile, {}, {{2.0, 2.0}}},
      {kInfeasiblePointFile, {0.5, 0.5}, {{2.0, 2.0}, {0.5, 0.5}}},
      {kFeasiblePointFile, {0.5, 0.5}, {{0.5, 0.5}}},
      {kFeasiblePointFile, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + std::to_string(c.host.size()));
    reset();
    const roottest::StandInTasks tasks;
    set_file("mip_initptfile", directory.file("mip.pt", c.file));
    if (!c.host.empty()) {
      ASSERT_EQ(ZV_set_mip_var_primal_init_values_all(zc, c.host.data()), 0);
    }
    run();
    EXPECT_NE(log().find("Read MIP primal point from \"" + directory.path("mip.pt") + "\":\n"), std::string::npos);
    EXPECT_EQ(occurrences(log(), "Read provided MIP primal point:\n"), c.host.empty() ? 0 : 1);
    EXPECT_EQ(occurrences(log(), "    Feasible:           no, Zorvan will try to repair it\n"),
              static_cast<int>(c.repaired.size()));
    std::vector<std::vector<double>> repaired;
    for (const MadeTask &task : tasks.made()) {
      if (task.kind == "repair") repaired.push_back(task.point);
    }
    EXPECT_EQ(repaired, c.repaired);
    EXPECT_EQ(pool.size(), 1 + c.host.size() / 2);
  }
}

// Registration order under the root task: repairs, local searches, MISQP,
// root nodes; the root node tasks carry the restart of their search.
TEST_F(RootTask, RegistersItsTasksInOrderWithTheirRestarts) {
  struct Case {
    int mip_restart;
    std::vector<std::string> kinds;
    std::vector<zorvan::Counter> restarts;  // of the node tasks
    zorvan::Counter time_stamp_restart;
  };
  const std::vector<Case> cases = {
      {1, {"repair", "local search lb", "local search ub", "misqp", "node", "node"}, {0, 1}, 0},
      {0, {"repair", "local search lb", "local search ub", "misqp", "node"}, {1}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mip_restart);
    reset();
    const roottest::StandInTasks tasks;
    zc->options.mip_restart = c.mip_restart;
    zc->options.mip_heuristic_localsearch = 1;
    zc->options.mip_heuristic_misqp = 1;
    const double infeasible[] = {0.5, 0.5};
    ASSERT_EQ(ZV_set_mip_var_primal_init_values_all(zc, infeasible), 0);
    run();
    const std::vector<RanTask> ran = tasks.ran();
    std::vector<std::string> kinds;
    std::vector<zorvan::Counter> restarts;
    for (const RanTask &task : ran) {
      kinds.push_back(task.kind);
      if (task.kind == "node") restarts.push_back(task.restart_index);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(restarts, c.restarts);
    EXPECT_EQ(ran.front().time_stamp_restart_index, c.time_stamp_restart);  // as the root task left it
    EXPECT_EQ(root_nodes, 2);  // index 1 always exists; index 0 is empty without restarts
  }
}

TEST_F(RootTask, EventLineCarriesTheBestValueWithSixDecimals) {
  const drivertest::RootTaskSlot slot;
  drivertest::StateMachine machine(zc, drivertest::parameters());
  zorvan::InitialTask task(machine);
  EXPECT_EQ(task.get_name(), "initial");
  EXPECT_EQ(task.get_duration(), 1);
  EXPECT_EQ(task.parameters.cutting_plane_round, -2);
  EXPECT_EQ(task.get_node(), nullptr);
  zorvan::ZorvanTask::DynamicData data(task);
  EXPECT_EQ(task.get_extra(data), "{\"SOLUTION_VALUE\": \"-inf\", \"TYPE\": \"INITIAL\"}");  // maximising
  zc->objGoal = 0;
  EXPECT_EQ(task.get_extra(data), "{\"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"INITIAL\"}");
  const double x[] = {1.0, 1.0}, c[] = {3.0, 0.0};
  for (const double objective : {25.0, 23.0})
    data.solutions.push_back(
        std::make_shared<zorvan::Solution>(zc, x, nullptr, nullptr, c, objective, 0.0, 0.0, 1.0, "INIT", 0));
  EXPECT_EQ(task.get_extra(data), "{\"SOLUTION_VALUE\": \"23.000000\", \"TYPE\": \"INITIAL\"}");
  // The widest fixed-format value still gives the whole line.
  data.solutions.assign(1, std::make_shared<zorvan::Solution>(zc, x, nullptr, nullptr, c, -DBL_MAX, 0.0, 0.0, 1.0,
                                                              "INIT", 0));
  const std::string widest = task.get_extra(data);
  EXPECT_EQ(widest.rfind("{\"SOLUTION_VALUE\": \"-179769313486231570", 0), 0u) << widest;
  EXPECT_EQ(widest.substr(widest.size() - 28), ".000000\", \"TYPE\": \"INITIAL\"}") << widest;
}

// A file that cannot be opened or read ends the run as an internal error
// with the reader's message (the search then ends with -600).
TEST_F(RootTask, AnUnreadableFileEndsTheRun) {
  const struct {
    const char *option;
    std::string path;
    std::string error;
  } cases[] = {
      {"initptfile", directory.path("missing.pt"), "Unable to open file \"" + directory.path("missing.pt") + "\"."},
      {"mip_initptfile", directory.path("missing.pt"),
       "Unable to open file \"" + directory.path("missing.pt") + "\"."},
      {"mip_initptfile", directory.file("short.pt", "zorvan point file\nx 1\n"),
       "No value of variable 1 in file \"" + directory.path("short.pt") + "\"."},
  };
  for (const auto &c : cases) {
    const roottest::StandInTasks tasks;
    ASSERT_EQ(ZV_set_char_param_by_name(zc, "initptfile", ""), 0);
    ASSERT_EQ(ZV_set_char_param_by_name(zc, "mip_initptfile", ""), 0);
    set_file(c.option, c.path);
    run(1);
    EXPECT_NE(log().find("Internal error:"), std::string::npos) << c.option << log();
    EXPECT_NE(log().find(c.error), std::string::npos) << c.option << log();
    EXPECT_EQ(errors, "") << c.option;
    EXPECT_TRUE(pool.empty()) << c.option;
  }
}

// Without node tasks the run is an internal error; a missing heuristic adds
// no task and is reported once however often it is asked for.
TEST_F(RootTask, MissingTasks) {
  {
    const roottest::StandInTasks tasks(roottest::kAllSlots & ~roottest::kNodeSlot);
    run(1);
    EXPECT_NE(log().find("\nInternal error:\n===============\nNode tasks are not available in this build of Zorvan."),
              std::string::npos)
        << log();
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(tasks.made().empty());
  }
  const roottest::StandInTasks tasks(roottest::kNodeSlot);
  zc->options.mip_heuristic_localsearch = 1;
  zc->options.mip_heuristic_misqp = 1;
  set_file("mip_initptfile", directory.file("mip.pt", kInfeasiblePointFile));
  const double infeasible[] = {0.5, 0.5};
  ASSERT_EQ(ZV_set_mip_var_primal_init_values_all(zc, infeasible), 0);
  out->clear();
  run();
  for (const char *label : {"repair", "local search", "MISQP"})
    EXPECT_EQ(occurrences(log(), std::string("WARNING: The ") + label +
                                     " heuristic is not available in this build of Zorvan.\n"),
              1)
        << label;
  EXPECT_EQ(tasks.made().size(), 2u);  // the root node tasks
}

}  // namespace

namespace {

// Through ZV_solve: the search ends with -600.
TEST(RootTaskSolve, MissingInitialPointFileEndsTheSolveWithMinus600) {
  const zvtest::ScratchDir directory;
  for (const char *option : {"initptfile", "mip_initptfile"}) {
    zvtest::ContextFixture zc;
    zvtest::buildF4(zc.get());
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), option, directory.path("missing.pt").c_str()), 0);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_solve(zc.get()), -600) << option;
    EXPECT_NE(out.text().find("Unable to open file \"" + directory.path("missing.pt") + "\"."), std::string::npos)
        << option << out.text();
  }
}

}  // namespace
