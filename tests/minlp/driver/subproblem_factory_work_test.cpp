// The sub-solve callbacks: the stop test, the work of new points and of Clp
// events against the budget of the starting time stamp (moves of the target
// in running machines of one and two workers), the iteration lines, the
// output into the debug log, the main context's new-point routine one call
// at a time, and the Clp hook on a solved linear clone.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "bnblib/harness/toy_machine.h"
#include "bnblib/interrupt.h"
#include "lp/clp_handle.h"
#include "minlp/driver/clp_event_handler.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/driver/subproblem_factory_fixture.h"
#include "support/entry_overlap.h"
#include "support/scratch_dir.h"

namespace {

using drivertest::ScriptedTask;
using factorytest::Built;
using zorvan::ZorvanTask;

constexpr int kStopped = -504;

ZorvanTask::DynamicData &record_of(ScriptedTask &task) {
  return static_cast<ZorvanTask::DynamicData &>(*task.get_machine().get_task_dynamic_data(&task));
}

zorvan::TimeStampData &starting_of(ZorvanTask::DynamicData &d) {
  return static_cast<zorvan::TimeStampData &>(*d.time_stamp_data);
}

// The running task's targeted time stamp, read under the machine lock.
std::int64_t target_of(ScriptedTask &task) {
  std::int64_t target = -1;
  zorvan::MachineGlobalData &machine = task.get_machine();
  machine.update_targeted_time_stamp_data(
      &task, [&](bnblib::AbstractTimeStampData &) { target = machine.get_running_task_data(&task).targeted_time_stamp; });
  return target;
}

// A sub-problem whose presolved size counts 500 + 1000 + 2 x 500 = 2500.
struct SizedSubProblem {
  SizedSubProblem() {
    zc->pre_n = 500;
    zc->pre_nnzJ = 1000;
    zc->pre_ncc = 500;
  }
  ~SizedSubProblem() {
    zc->pre_n = 0;
    zc->pre_nnzJ = 0;
    zc->pre_ncc = 0;
  }
  zvtest::ContextFixture zc;
};

// Runs a machine of `threads` workers over a linear main context whose one
// task runs script; the machine's status.
int run_machine(int threads, const ScriptedTask::Script &script, ZV_context *main_context = nullptr) {
  zvtest::ContextFixture own;
  if (main_context == nullptr) {
    factorytest::build_main_context(own.get(), true);
    main_context = own.get();
  }
  const drivertest::RootTaskSlot root(script);
  const bnbtest::OpenMpTeam team(threads);
  zorvan::MachineGlobalData machine(main_context, drivertest::parameters(threads, 8));
  return machine.run();
}

struct Moves {
  std::int64_t moves = -1;
  double work = -1.0;
};

// One new point worth 2500 on a record holding `work`, against `budget`.
Moves new_point(int threads, double budget, double work, bool fixed_target) {
  Moves result;
  EXPECT_EQ(run_machine(threads,
                        [&](ScriptedTask &task) {
                          ZorvanTask::DynamicData &d = record_of(task);
                          starting_of(d).largest_reported_value = budget;
                          d.work = work;
                          d.fixed_target = fixed_target;
                          const SizedSubProblem sub;
                          const std::int64_t before = target_of(task);
                          EXPECT_EQ(zorvan::task_newpoint_callback(sub.zc.get(), nullptr, nullptr, &d), 0);
                          result.moves = target_of(task) - before;
                          result.work = d.work;
                        }),
            0);
  return result;
}

TEST(SubSolveWork, NewPointsMoveTheTargetOncePerBudget) {
  struct Case {
    const char *name;
    int threads;
    double budget, work;
    bool fixed_target;
    std::int64_t moves;
    double left;
  };
  for (const Case &c : std::vector<Case>{{"3400 against 1000", 2, 1000, 900, false, 3, 400},
                                         {"below the budget", 2, 3000, 400, false, 0, 2900},
                                         {"exactly the budget", 2, 2500, 0, false, 0, 2500},
                                         {"one worker never moves", 1, 1000, 900, false, 0, 400},
                                         {"a fixed target accumulates", 2, 1000, 900, true, 0, 3400},
                                         {"no budget yet", 2, -1, 900, false, 0, 3400},
                                         {"a budget of 0 is none", 2, 0, 900, false, 0, 3400}}) {
    SCOPED_TRACE(c.name);
    const Moves m = new_point(c.threads, c.budget, c.work, c.fixed_target);
    EXPECT_EQ(m.moves, c.moves);
    EXPECT_EQ(m.work, c.left);
  }
}

struct SimplexCase {
  const char *name;
  std::int64_t lp_solves, lp_iterations;
  int events;
  bool fixed_target;
  std::int64_t moves;
};

// Clp events count across the sub-solves of a run: with 50 simplex
// iterations per LP solve the target moves at every 100th event.
TEST(SubSolveWork, ClpEventsMoveTheTargetByTheAverageSimplexIterations) {
  for (const SimplexCase &c : std::vector<SimplexCase>{{"average 50", 2, 100, 250, false, 2},
                                                       {"average below 1", 4, 3, 5, false, 5},
                                                       {"no LP solve yet", 0, 0, 5, false, 0},
                                                       {"a fixed target", 4, 3, 5, true, 0}}) {
    SCOPED_TRACE(c.name);
    std::int64_t moves = -1;
    double work = -1.0;
    EXPECT_EQ(run_machine(2,
                          [&](ScriptedTask &task) {
                            ZorvanTask::DynamicData &d = record_of(task);
                            // An open node, as the root task leaves one: the
                            // displays of the passes do not end the search.
                            starting_of(d).open_nodes = 1;
                            starting_of(d).nlp_statistics.lp_solves = c.lp_solves;
                            starting_of(d).nlp_statistics.lp_iterations = c.lp_iterations;
                            d.fixed_target = c.fixed_target;
                            const std::int64_t before = target_of(task);
                            // Two handlers of one run, as two sub-solves install them.
                            zorvan::EventHandler first(d);
                            const std::unique_ptr<ClpEventHandler> second(first.clone());
                            for (int k = 0; k < c.events; ++k) {
                              ClpEventHandler &h = k % 2 == 0 ? static_cast<ClpEventHandler &>(first) : *second;
                              EXPECT_EQ(h.event(ClpEventHandler::endOfIteration), -1);
                            }
                            moves = target_of(task) - before;
                            work = d.work;
                          }),
              0);
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(work, c.events);
  }
}

// A machine whose stop a test requests.
class StoppingMachine : public drivertest::StateMachine {
 public:
  using StateMachine::StateMachine;
  // A stop that cuts sub-solves short (the host's request, the time limit),
  // or one of the search's rules, which lets running sub-solves finish.
  void request_stop(bool abort_sub_solves) {
    stop_ = true;
    abort_sub_solves_ = abort_sub_solves;
  }
};

TEST(SubSolveWork, AStopEndsTheSubSolveWithoutCountingWork) {
  zvtest::ContextFixture main;
  factorytest::build_main_context(main.get(), true);
  const drivertest::RootTaskSlot root;
  StoppingMachine machine(main.get(), drivertest::parameters());
  machine.set_time_stamp(0);
  ScriptedTask task(machine, nullptr);
  ZorvanTask::DynamicData d(task);
  d.time_stamp_data = &machine.current();
  const SizedSubProblem sub;
  zorvan::EventHandler handler(d);
  EXPECT_EQ(zorvan::task_newpoint_callback(sub.zc.get(), nullptr, nullptr, &d), 0);
  EXPECT_EQ(handler.event(ClpEventHandler::endOfIteration), -1);
  EXPECT_EQ(d.work, 2501.0);
  {
    // An interrupt while a machine runs stops as well.
    const bnblib::InterruptScope running;
    bnblib::on_interrupt(SIGINT);
    EXPECT_EQ(zorvan::task_newpoint_callback(sub.zc.get(), nullptr, nullptr, &d), kStopped);
    EXPECT_EQ(handler.event(ClpEventHandler::endOfIteration), 0);
  }
  machine.request_stop(true);
  EXPECT_EQ(zorvan::task_newpoint_callback(sub.zc.get(), nullptr, nullptr, &d), kStopped);
  EXPECT_EQ(handler.event(ClpEventHandler::endOfIteration), 0);
  EXPECT_EQ(d.work, 2501.0);
  // A clone of the handler keeps both pointers.
  const std::unique_ptr<ClpEventHandler> copy(handler.clone());
  const auto *same = dynamic_cast<const zorvan::EventHandler *>(copy.get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->dynamic_data, &d);
  EXPECT_EQ(same->work, &d.work);
  machine.request_stop(false);
  EXPECT_EQ(zorvan::task_newpoint_callback(sub.zc.get(), nullptr, nullptr, &d), 0);
  EXPECT_EQ(handler.event(ClpEventHandler::endOfIteration), -1);
}

// The fixture's machine with the iteration lines of a sub-problem.
class SubSolveLines : public factorytest::FactoryTest {
 protected:
  std::string line_at(std::int32_t iteration) {
    sub->nIters = iteration;
    sub->app_f = 1.5;
    sub->absFeasError = 2e-7;
    sub->absOptError = 0.25;
    zvtest::OutputCapture out(main.get());
    EXPECT_EQ(zorvan::task_newpoint_callback(sub.get(), nullptr, nullptr, d), 0);
    return out.text();
  }
  void SetUp() override {
    FactoryTest::SetUp();
    d = &record(nullptr, -2);
    d->log_iterations = true;
    main->options.mip_outlevel = ZV_MIP_OUTLEVEL_ITERS;
    main->options.outlev = ZV_OUTLEV_ITER_10;
  }
  zvtest::ContextFixture sub;
  ZorvanTask::DynamicData *d = nullptr;
};

// Iteration 7 with objective 1.5, errors 2e-7 and 0.25.
const std::string kLine = std::string("    7") + "   " + "     1.50000" + "     " + " 2.00000e-07" + "      " +
                          "    0.250000";

TEST_F(SubSolveLines, DueLinesByIterationOutputLevelAndMipOutputLevel) {
  EXPECT_EQ(line_at(7), kLine + "\n");
  for (const std::int32_t due : {0, 19, 30, 190, 200, 300, 1200}) EXPECT_NE(line_at(due), "") << due;
  for (const std::int32_t quiet : {21, 25, 195, 250, 1210}) EXPECT_EQ(line_at(quiet), "") << quiet;
  main->options.outlev = ZV_OUTLEV_ITER;
  EXPECT_NE(line_at(250), "");
  d->log_iterations = false;
  EXPECT_EQ(line_at(7), "");
  d->log_iterations = true;
  for (const int level : {ZV_MIP_OUTLEVEL_NONE, ZV_MIP_OUTLEVEL_ITERS_ASIT}) {
    main->options.mip_outlevel = level;
    EXPECT_EQ(line_at(7), "") << level;
  }
  // With the time: the same line and the solve's seconds.
  main->options.mip_outlevel = ZV_MIP_OUTLEVEL_ITERSTIME;
  const std::string timed = line_at(7);
  EXPECT_EQ(timed.rfind(kLine + "  ", 0), 0u) << timed;
  EXPECT_EQ(timed.size(), kLine.size() + 12 + 1) << timed;
}

TEST_F(SubSolveLines, OutputReachesTheDebugLogOnlyWithMipOutsub) {
  const zvtest::ScratchDir dir;
  d->debug_log.open(dir.path("log"));
  main->options.mip_outsub = ZV_MIP_OUTSUB_NONE;
  EXPECT_EQ(zorvan::task_output_callback("dropped\n", d), 0);
  main->options.mip_outsub = ZV_MIP_OUTSUB_YES;
  EXPECT_EQ(zorvan::task_output_callback("kept\n", d), 0);
  d->debug_log.close();
  EXPECT_EQ(zvtest::readAll(dir.path("log")), "kept\n");
}

// With mip_outsub the clone prints everything into the task's own log.
TEST(SubSolveLog, MipOutsubOpensTheTasksDebugLog) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture main;
  factorytest::build_main_context(main.get(), true);
  ASSERT_EQ(ZV_set_char_param(main.get(), ZV_PARAM_OUTDIR, (dir.path() + "/").c_str()), 0);
  ASSERT_EQ(ZV_set_int_param(main.get(), ZV_PARAM_MIP_OUTSUB, ZV_MIP_OUTSUB_YES), 0);
  EXPECT_EQ(run_machine(1,
                        [](ScriptedTask &task) {
                          Built b;
                          zorvan::build_context(b.zc, record_of(task), {});
                          EXPECT_EQ(b.zc->options.outlev, ZV_OUTLEV_ALL);
                          EXPECT_EQ(b.zc->options.mip_outsub, ZV_MIP_OUTSUB_NONE);
                          zorvan::relax_integrality(b.zc);
                          EXPECT_EQ(ZV_solve(b.zc), 0);
                        },
                        main.get()),
            0);
  EXPECT_NE(zvtest::readAll(dir.path("zdbg_mip_0.log")).find("EXIT: Optimal solution found."), std::string::npos);
}

// What the main context's new-point routine saw: the entries, and the
// locking calls on the main context refused from inside.
struct HostRoutine {
  zvtest::EntryOverlap entries;
  std::atomic<int> refused{0};
};

int counting_newpoint(ZV_context *zc, const double *x, const double *lambda, void *user) {
  auto *host = static_cast<HostRoutine *>(user);
  host->entries.pass(std::chrono::microseconds(200));
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(lambda, nullptr);
  if (ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0) == -515) ++host->refused;
  return 0;
}

TEST(SubSolveWork, MainNewPointRoutineRunsOneCallAtATimeWithoutConcurrentEvaluations) {
  constexpr int kTasks = 8, kCalls = 10;
  HostRoutine host;
  zvtest::ContextFixture main;
  factorytest::build_main_context(main.get(), true);
  ASSERT_EQ(ZV_set_newpt_callback(main.get(), counting_newpoint, &host), 0);
  ASSERT_EQ(ZV_set_int_param(main.get(), ZV_PARAM_CONCURRENT_EVALS, ZV_CONCURRENT_EVALS_NO), 0);
  ASSERT_EQ(ZV_set_int_param(main.get(), ZV_PARAM_OUTLEV, 0), 0);
  const auto work = [](ScriptedTask &task) {
    ZorvanTask::DynamicData &d = record_of(task);
    const SizedSubProblem sub;
    zorvan::EventHandler handler(d);
    for (int k = 0; k < kCalls; ++k) {
      EXPECT_EQ(zorvan::task_newpoint_callback(sub.zc.get(), nullptr, nullptr, &d), 0);
      EXPECT_EQ(handler.event(ClpEventHandler::endOfIteration), -1);
    }
  };
  EXPECT_EQ(run_machine(4,
                        [&](ScriptedTask &task) {
                          for (int t = 0; t < kTasks; ++t) task.add_task(std::make_unique<ScriptedTask>(task, work));
                        },
                        main.get()),
            0);
  EXPECT_EQ(host.entries.calls, 2 * kTasks * kCalls);
  EXPECT_EQ(host.refused, 2 * kTasks * kCalls);
  EXPECT_EQ(host.entries.most, 1);
}

// A linear node clone solved by dual simplex: the Clp hook installs the
// task's handler, whose events count as work; no new-point routine runs.
TEST_F(SubSolveLines, SimplexSolveOfALinearCloneCountsClpEvents) {
  ASSERT_EQ(ZV_set_int_param(main.get(), ZV_PARAM_MIP_NODE_LPALG, ZV_LP_ALG_DUALSIMPLEX), 0);
  // The root's sub-problem as the root task stores it: solved, its types kept.
  auto root = factorytest::child(nullptr, 0, 0);
  root->stored_context = factorytest::stored_copy(main.get());
  ZV_context *stored = root->stored_context;
  ASSERT_EQ(ZV_set_var_types_all(stored, std::vector<int>{0, 0, 0}.data()), 0);
  ASSERT_EQ(drivertest::solve_quietly(stored), 0);
  ASSERT_EQ(ZV_set_var_types_all(stored, std::vector<int>{1, 2, 0}.data()), 0);
  // x0 <= -15 cuts off the root's optimum (-10, 0, -20).
  ZorvanTask::DynamicData &node = record(factorytest::child(root, -20, -15), -1);
  Built b;
  zorvan::build_context(b.zc, node, {});
  ASSERT_EQ(b.zc->lpEngineHook, zorvan::task_lp_engine_hook);
  zorvan::relax_integrality(b.zc);
  ASSERT_EQ(ZV_set_int_param(b.zc, ZV_PARAM_PRESOLVE, 0), 0);
  EXPECT_EQ(ZV_solve(b.zc), 0);
  EXPECT_GT(b.zc->nLPSolves, 0);
  EXPECT_GT(node.work, 0.0);
  double objective = 0.0;
  ASSERT_EQ(ZV_get_obj_value(b.zc, &objective), 0);
  EXPECT_DOUBLE_EQ(objective, -45.0);  // x0 = -15, x1 = 0, x2 = -15
}

}  // namespace
