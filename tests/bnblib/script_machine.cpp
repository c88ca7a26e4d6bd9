/*
 * Builds a machine from a nested script and records what its tasks did, so that a test can check
 * order and placement after the run. The constructor turns the root specs into tasks; a running
 * task logs its start, creates and registers its own children, and logs its end, so the tree
 * unfolds one level at a time. The event log and the failure list are shared between worker
 * threads, each behind its own mutex, and are handed out as copies. The schedule comes from the
 * written trace file instead, so it needs a run with a trace prefix.
 */
#include "script_machine.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "bnblib/harness/trace_files.h"

namespace bnbtest {

namespace {

constexpr std::chrono::seconds kPatience{60};  // far beyond any wait a working machine needs

}  // namespace

void EventLog::add(const std::string &event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  // Notified after the lock is released, so a woken waiter does not block on it at once. All
  // waiters are woken because they may wait for different events.
  changed_.notify_all();
}

bool EventLog::wait_for(const std::string &event) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before sleeping, so an event logged earlier returns at once; false
  // means the time ran out.
  return changed_.wait_for(lock, kPatience,
                           [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
}

std::int64_t EventLog::index_of(const std::string &event) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = std::find(events_.begin(), events_.end(), event);
  return found == events_.end() ? -1 : found - events_.begin();
}

std::vector<std::string> EventLog::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

TaskSpec chain(std::size_t length) {
  TaskSpec spec;
  if (length > 1) spec.children.push_back(chain(length - 1));
  return spec;
}

ScriptMachine::ScriptMachine(const bnblib::MachineParameters &parameters, const std::vector<TaskSpec> &roots,
                             bool quiet)
    : AbstractMachineGlobalData(parameters), quiet_(quiet) {
  for (const TaskSpec &root : roots) {
    auto task = std::make_unique<ScriptTask>(*this, root);
    // The raw pointer is kept before the move below hands ownership to the machine and empties
    // task.
    roots_.push_back(task.get());
    add_task(nullptr, std::move(task));
  }
}

void ScriptMachine::fail(const std::string &failure) {
  std::lock_guard<std::mutex> lock(failures_mutex_);
  failures_.push_back(failure);
}

std::vector<std::string> ScriptMachine::failures() const {
  std::lock_guard<std::mutex> lock(failures_mutex_);
  return failures_;
}

ScriptTask::ScriptTask(ScriptMachine &machine, TaskSpec spec)
    : AbstractTask(machine), machine_of_task_(&machine), spec_(std::move(spec)) {}

std::string ScriptTask::get_extra(const bnblib::TaskDynamicData &) const {
  return "position " + std::to_string(position_);
}

void ScriptTask::run() {
  ScriptMachine &m = machine();
  const std::string name = get_name();
  m.log.add("start " + name);
  // Kept for get_extra, whose text ends up in the EXTRA column of the trace.
  position_ = m.get_running_task_position(this);
  const std::int64_t thread = m.get_running_task_thread(this);
  if (thread < 0 || thread >= m.threads()) m.fail(name + " ran on worker " + std::to_string(thread));
  if (spec_.body) spec_.body(*this);
  if (spec_.postpone > 0) m.change_targeted_time_stamp(this, spec_.postpone);
  std::vector<std::unique_ptr<ScriptTask>> children;
  for (const TaskSpec &child : spec_.children) children.push_back(std::make_unique<ScriptTask>(m, child));
  // Links come before registration: the next loop moves the children away and leaves null pointers
  // here.
  for (const auto &[waiting, first] : spec_.links) children[waiting]->add_predecessor(*children[first]);
  for (auto &child : children) m.add_task(this, std::move(child));
  // This blocks the worker, so another one must start the awaited task. The children are
  // registered by now and can be that task.
  if (!spec_.waits_for.empty() && !m.log.wait_for("start " + spec_.waits_for))
    m.fail(name + " waited in vain for " + spec_.waits_for);
  m.log.add("end " + name);
}

std::vector<std::string> schedule(const std::string &gantt_prefix) {
  std::vector<std::string> rows;
  const auto table = read_trace_file(gantt_prefix + "_tasks.csv");
  // Row 0 is the header. Columns 7, 5 and 6 are the node id, the time stamp and the target, giving
  // for example "0_0 2->3".
  for (std::size_t r = 1; r < table.size(); ++r) rows.push_back(table[r][7] + " " + table[r][5] + "->" + table[r][6]);
  return rows;
}

}  // namespace bnbtest
