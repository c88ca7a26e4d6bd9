/*
 * Runs a branching toy application on the parallel engine and, separately, works out by plain
 * traversal what that run must produce. Each task's behaviour is drawn from the configuration, its
 * string id and its depth, so the task tree does not depend on which thread runs what; the random
 * pause disturbs only the timing. A task notes what its time stamp's data show, registers its
 * children and merges its result into its target. The totals are carried from one time stamp to
 * the next, so the final data cover the whole run and can be compared field by field with the
 * expected results.
 */
#include "bnblib/harness/toy_machine.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

#include "bnblib/harness/parameters.h"
#include "bnblib/harness/trace_files.h"

namespace bnbtest {

namespace {

constexpr std::int64_t kValueRange = 1000;
constexpr std::int64_t kPriorityLevels = 3;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Each byte is xored in before a multiplication, so order counts and "0_1" and "1_0" follow
// different paths. The unsigned char keeps bytes non-negative on platforms where char is signed.
std::uint64_t hash_string_id(std::uint64_t salt, const std::string &string_id) {
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ mix(salt);
  for (unsigned char c : string_id) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

class ToyDynamicData : public bnblib::TaskDynamicData {
 public:
  // Filled at the start of run() and formatted by get_extra(), so a task that saw a different set
  // of earlier results gives a different text.
  std::int64_t seen_sum = 0;
  std::size_t seen_ids = 0;
};

class ToyTask : public bnblib::AbstractTask {
 public:
  ToyTask(ToyMachine &machine, std::string string_id, std::int64_t depth)
      : AbstractTask(machine),
        string_id_(std::move(string_id)),
        depth_(depth),
        draws_(draw_toy_task(machine.config, string_id_, depth)) {}

  std::unique_ptr<bnblib::TaskDynamicData> create_dynamic_data() override {
    return std::make_unique<ToyDynamicData>();
  }
  std::vector<double> get_priority() const override { return {draws_.priority}; }
  std::int64_t get_duration() const override { return draws_.duration; }
  std::string get_extra(const bnblib::TaskDynamicData &data) const override {
    const auto &toy = static_cast<const ToyDynamicData &>(data);
    return "seen " + std::to_string(toy.seen_sum) + " " + std::to_string(toy.seen_ids);
  }

  void run() override {
    auto &machine = static_cast<ToyMachine &>(*get_machine());
    auto &data = static_cast<ToyDynamicData &>(*machine.get_task_dynamic_data(this));
    const auto &seen = static_cast<const ToyTimeStampData &>(*data.time_stamp_data);
    data.seen_sum = seen.sum;
    data.seen_ids = seen.ids.size();
    // The draws were made from a predicted id, before registration. If the machine numbered the
    // task differently, the run would no longer follow the tree that expected_toy_results() walks.
    if (get_name() != string_id_)
      throw std::logic_error("toy task drawn as " + string_id_ + " registered as " + get_name());
    for (std::int64_t p = 0; p < draws_.postponements; ++p) machine.change_targeted_time_stamp(this, 1);

    // All children exist before the first is registered, because child 0 may need a link to child
    // 1 and add_task() takes the pointers away. Registering them in index order is what makes the
    // predicted ids come true.
    std::vector<std::unique_ptr<ToyTask>> children;
    for (std::int64_t k = 0; k < draws_.children; ++k)
      children.push_back(std::make_unique<ToyTask>(machine, string_id_ + "_" + std::to_string(k), depth_ + 1));
    if (draws_.first_child_waits) children[0]->add_predecessor(*children[1]);
    for (auto &child : children) machine.add_task(this, std::move(child));

    // Pausing just before the merge lets results arrive in varying order.
    nap(machine.config);
    machine.update_targeted_time_stamp_data(this, [this](bnblib::AbstractTimeStampData &target) {
      auto &toy = static_cast<ToyTimeStampData &>(target);
      toy.sum += draws_.value;
      toy.ids.insert(string_id_);
      // The one field here that depends on arrival order; sums, sets and maxima come out the same
      // in any order.
      toy.arrivals.push_back(string_id_);
      toy.solution_pool_->insert(std::make_shared<ToySolution>(draws_.value, string_id_));
      ++toy.processed_nodes_;
      toy.created_nodes_ += draws_.children;
      toy.highest_node_depth_ = std::max(toy.highest_node_depth_, depth_);
    });
  }

 private:
  static void nap(const ToyConfig &config) {
    if (config.max_sleep_microseconds <= 0) return;
    // One engine per thread avoids sharing its state, and the random seed keeps pauses apart from
    // the reproducible draws.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> pause(0, config.max_sleep_microseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(engine)));
  }

  std::string string_id_;  // the id it will get: its father registers its children in order
  std::int64_t depth_;
  // Must stay declared after string_id_: the constructor moves its argument into that member, and
  // the draw then reads the member.
  ToyDraws draws_;
};

std::string pool_entry(std::int64_t value, const std::string &string_id) {
  return std::to_string(value) + " " + string_id;
}

}  // namespace

ToyDraws draw_toy_task(const ToyConfig &config, const std::string &string_id, std::int64_t depth) {
  const std::uint64_t hash = hash_string_id(config.salt, string_id);
  // Draw k depends on the hash and k alone, so calls can be reordered without changing values. A
  // range below 1 counts as 1 and yields 0, which also avoids a modulo by zero.
  const auto draw = [hash](std::uint64_t k, std::int64_t range) {
    return static_cast<std::int64_t>(mix(hash + k) % static_cast<std::uint64_t>(std::max<std::int64_t>(range, 1)));
  };
  ToyDraws draws;
  // With max_children 3 this gives 0 to 3 children; tasks at max_depth get none, which bounds the
  // tree.
  draws.children = depth < config.max_depth ? draw(1, config.max_children + 1) : 0;
  draws.duration = 1 + draw(2, config.max_duration);
  draws.postponements = draw(3, config.max_postponements + 1);
  draws.value = draw(4, kValueRange);
  draws.priority = static_cast<double>(draw(5, kPriorityLevels));
  draws.first_child_waits = draws.children >= 2 && draw(6, 2) == 1;
  return draws;
}

bool ToySolution::is_better_than(const bnblib::AbstractSolution &other) const {
  const auto &toy = static_cast<const ToySolution &>(other);
  // Ties in value are broken by id, compared as text, so (5, "10") ranks before (5, "2").
  return value != toy.value ? value < toy.value : string_id < toy.string_id;
}

ToyMachine::ToyMachine(const bnblib::MachineParameters &parameters, const ToyConfig &config)
    : AbstractMachineGlobalData(parameters), config(config) {
  for (std::int64_t root = 0; root < config.roots; ++root)
    add_task(nullptr, std::make_unique<ToyTask>(*this, std::to_string(root), 0));
}

std::unique_ptr<bnblib::AbstractTimeStampData> ToyMachine::create_time_stamp_data() {
  return std::make_unique<ToyTimeStampData>(*this);
}

// Adds to the next data instead of overwriting them, so results already merged there survive.
// Older arrivals go in front: {a} carried into {b} gives {a, b}.
void ToyMachine::process_time_stamp() {
  const auto &current = static_cast<const ToyTimeStampData &>(get_current_time_stamp_data());
  auto &next = static_cast<ToyTimeStampData &>(get_next_time_stamp_data());
  next.sum += current.sum;
  next.ids.insert(current.ids.begin(), current.ids.end());
  next.arrivals.insert(next.arrivals.begin(), current.arrivals.begin(), current.arrivals.end());
}

OpenMpTeam::OpenMpTeam(int threads) : saved_(omp_get_max_threads()) { omp_set_num_threads(threads); }

OpenMpTeam::~OpenMpTeam() { omp_set_num_threads(saved_); }

ToyRun run_toy_machine(const ToyConfig &config, std::int64_t threads, std::int64_t batch,
                       const std::string &gantt_prefix, int team_size) {
  // Must outlive machine.run(), since its destructor restores the previous OpenMP setting. A
  // team_size of 1 with threads 4 changes the team but leaves the machine's parameters at 4.
  const OpenMpTeam team(team_size > 0 ? team_size : static_cast<int>(threads));
  ToyMachine machine(machine_parameters(threads, batch, gantt_prefix), config);
  ToyRun run;
  run.status = machine.run();
  const ToyTimeStampData &data = machine.final_data();
  run.sum = data.sum;
  run.ids = data.ids;
  for (const auto &solution : data.solution_pool_->get_solutions()) {
    const auto &toy = static_cast<const ToySolution &>(*solution);
    run.pool.push_back(pool_entry(toy.value, toy.string_id));
  }
  run.processed_nodes = data.processed_nodes_;
  run.created_nodes = data.created_nodes_;
  run.highest_node_depth = data.highest_node_depth_;
  run.arrivals = data.arrivals;
  run.trace = timing_free_task_rows(gantt_prefix);
  run.time_stamps = time_stamp_changes(gantt_prefix);
  return run;
}

// Visits the tree with a stack instead of the engine; the visiting order does not matter, as the
// totals commute and the solutions are sorted afterwards.
ToyRun expected_toy_results(const ToyConfig &config) {
  ToyRun expected;
  std::vector<std::pair<std::int64_t, std::string>> solutions;
  std::vector<std::pair<std::string, std::int64_t>> pending;  // (string id, depth)
  for (std::int64_t root = 0; root < config.roots; ++root) pending.emplace_back(std::to_string(root), 0);
  while (!pending.empty()) {
    // A copy, not a reference, because pop_back() destroys the element.
    const auto [string_id, depth] = pending.back();
    pending.pop_back();
    const ToyDraws draws = draw_toy_task(config, string_id, depth);
    expected.sum += draws.value;
    expected.ids.insert(string_id);
    solutions.emplace_back(draws.value, string_id);
    ++expected.processed_nodes;
    expected.created_nodes += draws.children;
    expected.highest_node_depth = std::max(expected.highest_node_depth, depth);
    for (std::int64_t k = 0; k < draws.children; ++k) pending.emplace_back(string_id + "_" + std::to_string(k), depth + 1);
  }
  // Pairs sort by value and then id, the same order as ToySolution::is_better_than(), so cutting
  // at the capacity keeps the best entries.
  std::sort(solutions.begin(), solutions.end());
  for (std::size_t i = 0; i < solutions.size() && static_cast<std::int64_t>(i) < bnblib::SolutionPool::kCapacity; ++i)
    expected.pool.push_back(pool_entry(solutions[i].first, solutions[i].second));
  return expected;
}

}  // namespace bnbtest
