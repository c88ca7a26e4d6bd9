/*
 * Runs test scripts as solver tasks and lets a test put the branch-and-bound machine into a chosen
 * state without running it. A script reaches the root task through one static slot: RootTaskSlot
 * fills it and installs make_root, and the machine's constructor calls make_root, which empties
 * it. The slot object must therefore exist before the machine is built. Time stamps must be set
 * before a task is started, since its run record points to the current stamp's data.
 */
#include "minlp/driver/driver_fixtures.h"

#include <gtest/gtest.h>

#include <utility>

#include "linalg/timers.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/solution.h"

namespace drivertest {

namespace {

// As a root task does after its work: one node is open, so the display
// lets the machine run until its tasks end.
void open_root_node(ScriptedTask &root) {
  root.get_machine().update_targeted_time_stamp_data(
      &root, [](bnblib::AbstractTimeStampData &data) { static_cast<zorvan::TimeStampData &>(data).open_nodes += 1; });
}

// The machine is built by a solve, which has started its clock.
std::unique_ptr<zorvan::ZorvanTask> make_root(zorvan::MachineGlobalData &machine) {
  // A machine built directly by a test does not pass through the solve entry, so the clocks are
  // started here.
  start_solve_timers(machine.context_);
  ScriptedTask::Script script = std::move(root_script());
  // A moved-from std::function has an unspecified value, so it is cleared explicitly. A second
  // machine under the same slot then gets a root that only opens its node.
  root_script() = nullptr;
  return std::make_unique<ScriptedTask>(machine, [script](ScriptedTask &root) {
    if (script) script(root);
    open_root_node(root);
  });
}

}  // namespace

// AbstractTask is a virtual base, so this most derived class has to construct it itself, here and
// in the constructor below.
ScriptedTask::ScriptedTask(zorvan::MachineGlobalData &machine, Script script)
    : bnblib::AbstractTask(machine), zorvan::ZorvanTask(nullptr, -2), script(std::move(script)) {}

ScriptedTask::ScriptedTask(zorvan::ZorvanTask &creator, Script script, std::shared_ptr<bnblib::AbstractNode> node,
                           zorvan::Counter cutting_plane_round)
    : bnblib::AbstractTask(creator.get_machine()),
      zorvan::ZorvanTask(creator, std::move(node), cutting_plane_round),
      script(std::move(script)) {}

ScriptedTask::~ScriptedTask() {
  // Runs before the members are destroyed, so the callback can still read the script and the
  // priority.
  if (on_destroy) on_destroy();
}

void ScriptedTask::run_task() {
  // Calling an empty std::function would throw, so a task without a script does nothing.
  if (script) script(*this);
}

ScriptedTask::Script &root_script() {
  static ScriptedTask::Script script;
  return script;
}

RootTaskSlot::RootTaskSlot(ScriptedTask::Script script) {
  root_script() = std::move(script);
  // Starts from the factories in place and replaces only the root entry, so the other tasks stay
  // real.
  zorvan::TaskFactories factories = zorvan::installed_task_factories();
  factories.root_task = make_root;
  saved_ = zorvan::install_task_factories(factories);
}

RootTaskSlot::~RootTaskSlot() {
  zorvan::install_task_factories(saved_);
  // Drops a script that no machine picked up, so it cannot reach a later test.
  root_script() = nullptr;
}

void StateMachine::set_time_stamp(std::int64_t time_stamp) {
  current_time_stamp_ = time_stamp;
  // Both stamps get data because current() and next() read one each: set_time_stamp(3) fills 3 and
  // 4, replacing what was there.
  time_stamp_datas_[time_stamp] = create_time_stamp_data();
  time_stamp_datas_[time_stamp + 1] = create_time_stamp_data();
}

std::unique_ptr<bnblib::AbstractTask> StateMachine::registered(std::unique_ptr<bnblib::AbstractTask> task) {
  // Ownership passes to the machine on the next line, so the raw pointer is kept to find the
  // record by node id.
  bnblib::AbstractTask *raw = task.get();
  add_task(nullptr, std::move(task));
  auto record = not_yet_available_tasks_.find(raw->get_node()->id);
  // The task is moved out before the erase, which would otherwise destroy it with its record.
  std::unique_ptr<bnblib::AbstractTask> owned = std::move(record->second->task);
  not_yet_available_tasks_.erase(record);
  return owned;
}

bnblib::AbstractTask &StateMachine::start(std::unique_ptr<bnblib::AbstractTask> task, std::int64_t position) {
  std::unique_ptr<bnblib::AbstractTask> owned = registered(std::move(task));
  bnblib::AbstractTask &raw = *owned;
  auto running = std::make_unique<RunningTaskData>();
  running->starting_time_stamp = current_time_stamp_;
  // A task started at stamp 0 targets stamp 1, so its updates show only there.
  running->targeted_time_stamp = current_time_stamp_ + 1;
  running->position = position;
  running->dynamic_data = raw.create_dynamic_data();
  running->dynamic_data->time_stamp_data = &get_current_time_stamp_data();
  running->task = std::move(owned);
  // Records are keyed by node id, so tasks running together need different nodes; a second one on
  // the same node would replace the first.
  running_task_datas_[raw.get_node()->id] = std::move(running);
  return raw;
}

void start_solve_timers(ZV_context *zc) {
  timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  cpuTimerStart(zc->timers, zorvan::kMipSolveCpuSlot);
}

bnblib::MachineParameters parameters(std::int64_t threads, std::int64_t batch) {
  bnblib::MachineParameters p;
  p.number_of_threads = threads;
  p.number_of_tasks_per_time_stamp = batch;
  return p;
}

void add_typed_variables(ZV_context *zc, const std::vector<int> &types, double lower, double upper) {
  // Counting from the present size lets the call extend a filled context: with three variables
  // there, two types go to indices 3 and 4.
  const int first = zc->app_n;
  const int count = static_cast<int>(types.size());
  ASSERT_EQ(ZV_add_vars(zc, count, nullptr), 0);
  for (int k = 0; k < count; ++k) {
    ASSERT_EQ(ZV_set_var_lobnd(zc, first + k, lower), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc, first + k, upper), 0);
    ASSERT_EQ(ZV_set_var_type(zc, first + k, types[static_cast<std::size_t>(k)]), 0);
  }
  zc->feasErrorScale = 1.0;
}

int solve_quietly(ZV_context *zc) {
  // ASSERT_EQ works only in functions returning void, hence EXPECT_EQ here.
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "outlev", 0), 0);
  return ZV_solve(zc);
}

void add_three_variables(ZV_context *zc) {
  add_typed_variables(zc, {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_BINARY, ZVL_VARTYPE_CONTINUOUS}, -20.0, 20.0);
}

void offer(ZV_context *zc, zorvan::TimeStampData &data, double objective, double feasibility_error,
           const std::string &origin) {
  // One value for each variable of add_three_variables, in order: integer 1, binary 1, continuous
  // 0.5.
  const double x[] = {1.0, 1.0, 0.5};
  data.solution_pool_->insert(std::make_shared<zorvan::Solution>(zc, x, nullptr, nullptr, nullptr, objective,
                                                                 feasibility_error, 0.0, 1.0, origin, 0));
}

void MachineStateTest::SetUp() {
  // The variables come first, so the machine is built over the finished model.
  add_three_variables(zc.get());
  machine = std::make_unique<StateMachine>(zc.get(), parameters());
  machine->set_time_stamp(0);
}

}  // namespace drivertest
