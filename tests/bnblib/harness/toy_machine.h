// A toy application of the task machine for determinism checks. Each toy
// task draws, from a hash of its string id, its children (none past the
// maximum depth), duration, postponements, priority and value, and links its
// first child to wait for its second now and then; it sleeps a random short
// while before it publishes, so that timing varies from run to run. It
// reads the data of the time stamp it started at and publishes its value, id
// and a solution into the time stamp it targets. The toy machine merges each
// time stamp into the next: sums, id sets and the arrival order of results,
// the one thing that may differ between runs.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bnblib/abstract_machine.h"
#include "bnblib/abstract_solution.h"

namespace bnbtest {

struct ToyConfig {
  std::int64_t roots = 6;
  std::int64_t max_depth = 6;
  std::int64_t max_children = 2;
  std::int64_t max_duration = 4;
  std::int64_t max_postponements = 2;
  std::int64_t max_sleep_microseconds = 2000;
  std::uint64_t salt = 0;  // another salt, another tree
};

// What a toy task draws from its string id.
struct ToyDraws {
  std::int64_t children = 0;
  std::int64_t duration = 1;
  std::int64_t postponements = 0;
  std::int64_t value = 0;
  double priority = 0.0;
  bool first_child_waits = false;  // for the second (with two children)
};
ToyDraws draw_toy_task(const ToyConfig &config, const std::string &string_id, std::int64_t depth);

// Ranked by value, then by string id: a strict total order.
class ToySolution : public bnblib::AbstractSolution {
 public:
  ToySolution(std::int64_t value, std::string string_id) : value(value), string_id(std::move(string_id)) {}
  bool is_better_than(const bnblib::AbstractSolution &other) const override;
  std::int64_t value;
  std::string string_id;
};

class ToyTimeStampData : public bnblib::AbstractTimeStampData {
 public:
  using AbstractTimeStampData::AbstractTimeStampData;
  std::int64_t sum = 0;
  std::set<std::string> ids;
  std::vector<std::string> arrivals;  // in the order results reached the data
};

class ToyMachine : public bnblib::AbstractMachineGlobalData {
 public:
  // Registers the configured number of root tasks.
  ToyMachine(const bnblib::MachineParameters &parameters, const ToyConfig &config);
  std::unique_ptr<bnblib::AbstractTimeStampData> create_time_stamp_data() override;
  void process_time_stamp() override;
  void display_progress() override {}
  // The data of the last time stamp, after run.
  const ToyTimeStampData &final_data() { return static_cast<ToyTimeStampData &>(get_current_time_stamp_data()); }
  const ToyConfig config;
};

// What one run shows.
struct ToyRun {
  std::int32_t status = 0;
  std::vector<std::string> trace;        // tasks file without START, END and THREAD
  std::vector<std::string> time_stamps;  // of the time-stamp file
  std::int64_t sum = 0;
  std::set<std::string> ids;
  std::vector<std::string> pool;  // "value string-id", best first
  std::int64_t processed_nodes = 0, created_nodes = 0, highest_node_depth = 0;
  std::vector<std::string> arrivals;
};

// Sets the number of OpenMP threads of the calling thread's next parallel
// regions, as a solve does before it runs a machine; restores it after.
class OpenMpTeam {
 public:
  explicit OpenMpTeam(int threads);
  ~OpenMpTeam();
  OpenMpTeam(const OpenMpTeam &) = delete;
  OpenMpTeam &operator=(const OpenMpTeam &) = delete;

 private:
  int saved_;
};

// Runs a toy machine with that many threads and tasks per time stamp in an
// OpenMP team of team_size threads (0: as many as the machine's threads), its
// trace written under gantt_prefix.
ToyRun run_toy_machine(const ToyConfig &config, std::int64_t threads, std::int64_t batch,
                       const std::string &gantt_prefix, int team_size = 0);

// The same results computed from the draws alone, without a machine: sum,
// ids, pool and node statistics (no trace, no arrivals).
ToyRun expected_toy_results(const ToyConfig &config);

}  // namespace bnbtest
