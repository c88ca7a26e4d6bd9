/*
 * Replaces the branch and bound's node and heuristic tasks with scripted ones and keeps a log of
 * them. Installing StandInTasks clears the log and fills the chosen factory slots; each factory
 * call then records what it was given and returns a scripted task, which records its run before
 * doing any work. Both lists live in one process-wide store behind a mutex, so they belong to the
 * latest StandInTasks. F4cContext supplies the small problem that such a run works on.
 */
#include "minlp/driver/root_task_fixtures.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "support/model_builders.h"

namespace roottest {

namespace {

using drivertest::ScriptedTask;

// The mutex guards both lists, since factories and running tasks write to them and tests read
// them.
struct Records {
  std::mutex mutex;
  std::vector<MadeTask> made;
  std::vector<RanTask> ran;
};

Records &records() {
  static Records r;
  return r;
}

void record_made(MadeTask task) {
  const std::lock_guard<std::mutex> lock(records().mutex);
  records().made.push_back(std::move(task));
}

// A stand-in that records its run, then runs script.
std::unique_ptr<zorvan::ZorvanTask> stand_in(zorvan::ZorvanTask &creator, const std::string &kind,
                                             std::shared_ptr<bnblib::AbstractNode> node, zorvan::Counter round,
                                             ScriptedTask::Script script = nullptr) {
  // The lambda holds copies of kind and script, because it runs after this call has returned.
  return std::make_unique<ScriptedTask>(
      creator,
      [kind, script](ScriptedTask &self) {
        const auto *data = self.get_machine().get_task_dynamic_data(&self);
        const auto &started = static_cast<const zorvan::TimeStampData &>(*data->time_stamp_data);
        {
          // The lock ends before script runs. A script may make further tasks, which record
          // themselves under this same non-recursive mutex and would otherwise deadlock.
          const std::lock_guard<std::mutex> lock(records().mutex);
          records().ran.push_back({kind, bnblib::get_string_id(*self.bnblib::AbstractTask::get_node()),
                                   self.get_task_info().restart_index, started.restart_index});
        }
        if (script) script(self);
      },
      std::move(node), round);
}

// What a stand-in node task does by default: it processes its node; the
// root of the first search asks for the restart, any other node closes.
void close_node(ScriptedTask &self) {
  const zorvan::Counter restart_index = self.get_task_info().restart_index;
  self.get_machine().update_targeted_time_stamp_data(&self, [&](bnblib::AbstractTimeStampData &data) {
    auto &t = static_cast<zorvan::TimeStampData &>(data);
    t.nodes_processed += 1;
    // Asking for the restart leaves open_nodes as it was; only a node with another restart index
    // lowers it by one.
    if (restart_index == 0) {
      t.restart_index = 1;
    } else {
      t.open_nodes -= 1;
    }
  });
}

std::unique_ptr<zorvan::ZorvanTask> node_factory(zorvan::ZorvanTask &creator, std::shared_ptr<zorvan::NodeNLPBB> node,
                                                 zorvan::Counter round, const double *start_point,
                                                 zorvan::Counter multi_start_solve_id) {
  // The record shares ownership of the node, so it must be filled before node is moved into the
  // task below. The start point is copied, n values long, so the record does not depend on the
  // caller's array.
  MadeTask made{"node", start_point != nullptr, {}, round, multi_start_solve_id, node};
  const int n = creator.get_machine().context_->app_n;
  if (start_point != nullptr) made.point.assign(start_point, start_point + n);
  record_made(std::move(made));
  return stand_in(creator, "node", std::move(node), round, [](ScriptedTask &self) {
    // The script is looked up when the task runs, so one assigned after the task was made still
    // takes effect.
    if (node_script()) {
      node_script()(self);
    } else {
      close_node(self);
    }
  });
}

std::unique_ptr<zorvan::ZorvanTask> repair_factory(zorvan::ZorvanTask &creator, const double *point) {
  // A repair task has no node and uses round -1; has_point tells a null point apart from a given
  // one.
  MadeTask made{"repair", point != nullptr, {}, -1, 0, nullptr};
  const int n = creator.get_machine().context_->app_n;
  if (point != nullptr) made.point.assign(point, point + n);
  record_made(std::move(made));
  return stand_in(creator, "repair", nullptr, -1);
}

std::unique_ptr<zorvan::ZorvanTask> misqp_factory(zorvan::ZorvanTask &creator,
                                                  std::shared_ptr<bnblib::AbstractNode> node, zorvan::Counter round,
                                                  ZV_context *) {
  record_made({"misqp", false, {}, round, 0, node});
  return stand_in(creator, "misqp", std::move(node), round);
}

std::unique_ptr<zorvan::ZorvanTask> local_search_factory(zorvan::ZorvanTask &creator,
                                                         const zorvan::LocalSearchParameters &parameters) {
  // The set name goes into the kind so that tests can tell the searches apart, as in "local search
  // lb".
  const std::string kind = "local search " + parameters.name;
  record_made({kind, false, {}, -2, 0, nullptr});
  return stand_in(creator, kind, nullptr, -2);
}

std::vector<zorvan::LocalSearchParameters> local_search_sets(ZV_context *) {
  zorvan::LocalSearchParameters lower, upper;
  lower.name = "lb";
  upper.name = "ub";
  return {lower, upper};
}

}  // namespace

// Callers assign through the returned reference. It starts empty, and the StandInTasks destructor
// empties it again so that no script leaks into the next test.
NodeScript &node_script() {
  static NodeScript script;
  return script;
}

// Goes through the factory itself, so the task also appears in made(), with round -1 and no start
// point.
std::unique_ptr<zorvan::ZorvanTask> make_stand_in_node_task(zorvan::ZorvanTask &task,
                                                            std::shared_ptr<zorvan::NodeNLPBB> node) {
  return node_factory(task, std::move(node), -1, nullptr, 0);
}

StandInTasks::StandInTasks(unsigned slots) {
  {
    const std::lock_guard<std::mutex> lock(records().mutex);
    records().made.clear();
    records().ran.clear();
  }
  // Starting from the installed factories keeps the entries not assigned below, while a slot left
  // out of the mask becomes null: kAllSlots & ~kNodeSlot is 14, which clears node_task alone.
  zorvan::TaskFactories factories = zorvan::installed_task_factories();
  factories.node_task = (slots & kNodeSlot) != 0 ? node_factory : nullptr;
  factories.repair_task = (slots & kRepairSlot) != 0 ? repair_factory : nullptr;
  factories.misqp_task = (slots & kMisqpSlot) != 0 ? misqp_factory : nullptr;
  factories.local_search_task = (slots & kLocalSearchSlot) != 0 ? local_search_factory : nullptr;
  factories.local_search_parameters = (slots & kLocalSearchSlot) != 0 ? local_search_sets : nullptr;
  saved_ = zorvan::install_task_factories(factories);
}

StandInTasks::~StandInTasks() {
  zorvan::install_task_factories(saved_);
  node_script() = nullptr;
}

std::vector<MadeTask> StandInTasks::made() const {
  const std::lock_guard<std::mutex> lock(records().mutex);
  return records().made;
}

std::vector<RanTask> StandInTasks::ran() const {
  std::vector<RanTask> ran;
  {
    const std::lock_guard<std::mutex> lock(records().mutex);
    ran = records().ran;
  }
  // Tasks are logged in the order they ran; sorting by id makes the result independent of
  // scheduling. It works on the copy, after the lock is released.
  std::sort(ran.begin(), ran.end(), [](const RanTask &a, const RanTask &b) { return a.task_id < b.task_id; });
  return ran;
}

void F4cContext::reset() {
  // Also runs on the first SetUp, when there is nothing to release yet. A failing ASSERT below
  // returns early and leaves out null.
  TearDown();
  fixture_ = std::make_unique<zvtest::ContextFixture>();
  zc = fixture_->get();
  zvtest::buildF4c(zc);
  const char *names[] = {"x", "y"};
  ASSERT_EQ(ZV_set_var_names_all(zc, names), 0);
  zvtest::finalizeAsSolve(zc);
  zc->feasErrorScale = 1.0;
  zc->options.mip_outlevel = 1;
  drivertest::start_solve_timers(zc);
  out = std::make_unique<zvtest::OutputCapture>(zc);
}

void F4cContext::TearDown() {
  // The capture was built on the context, so it goes before the fixture that owns that context; zc
  // would dangle afterwards and is cleared.
  out.reset();
  fixture_.reset();
  zc = nullptr;
}

int occurrences(const std::string &log, const std::string &text) {
  int count = 0;
  // Resuming after each match counts without overlaps: "aa" occurs twice in "aaaa". text must not
  // be empty, or the position would never advance.
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

}  // namespace roottest
