// The machine of the task-based branch and bound: the solved problem's
// context, the root node of every restart, the time-stamp data tasks fill,
// the merge of one time stamp into the next, the incumbent cutoff, the export
// of the incumbent to the context, the progress display and the debug
// reference solution. The driver builds one per solve; the constructor
// registers the root task.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bnblib/abstract_machine.h"
#include "bnblib/abstract_node.h"
#include "bnblib/abstract_solution.h"
#include "bnblib/machine_parameters.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/mip_debug_log.h"
#include "minlp/driver/time_stamp_data.h"
#include "zorvan.h"

struct cJSON;

namespace zorvan {
struct MINLPgub;
}

namespace zorvan {

class NodeNLPBB;
class Solution;

class MachineGlobalData : public bnblib::AbstractMachineGlobalData {
 public:
  using TimeStampData = zorvan::TimeStampData;

  // Builds the base, keeps the parameters and the context, sets the output
  // interval, the debug log, the shown bound and the JSON containers, reads
  // the reference solutions and registers the root task with no father.
  MachineGlobalData(ZV_context *context, const bnblib::MachineParameters &parameters);

  // A MachineTaskManager bound to this machine.
  std::unique_ptr<bnblib::AbstractMachineTaskManager> create_task_manager() override;
  ~MachineGlobalData() override;
  // A TimeStampData with its initial values.
  std::unique_ptr<bnblib::AbstractTimeStampData> create_time_stamp_data() override;
  // The cutoff, convexity and memory rules, the bound walk, then the other
  // fields by their merge rules.
  void process_time_stamp() override;
  // The progress tables, the stop rules, the context's MIP results and the
  // host's node routine.
  void display_progress() override;

  // A new root node for the restart (bounds at the worst value), stored at
  // that index of root_nodes_.
  std::shared_ptr<NodeNLPBB> create_root_node(Counter restart_index);
  std::shared_ptr<NodeNLPBB> get_root_node(Counter restart_index) const;
  // next.cutoff = the better of both cutoffs, tightened by next's best
  // feasible solution when it beats them.
  void update_cutoff(TimeStampData &cur, TimeStampData &next);
  // The best feasible solution of the current pool into the context: the MIP
  // incumbent; with final also the solution, multipliers, values and errors.
  void export_incumbent(bool final);
  // Fills one "IntermediaryOutputs" record: the best feasible value, the
  // context's solution block, bound, times, peak memory and node count.
  void add_intermediary_output(cJSON *object);
  // Prints, the first time in this run for the label, that the heuristic
  // is not part of the build. Callable from any thread.
  void warn_unavailable_heuristic(const std::string &label);
  // 1 once a task ended with an internal error (also when run threw).
  std::int32_t run_status() const { return status_; }
  // make_solution_at_point on the main context under the machine lock: the
  // evaluation writes the context's counters and timers, which the passes
  // rewrite under the same lock. Called by tasks, without the lock.
  std::shared_ptr<Solution> solution_at_main_point(const double *point, const std::string &origin);
  // A host routine asked a running task's sub-solve to stop (-504): the
  // run stops as at the host's request. Called by tasks, without the lock.
  void stop_for_host();

  bnblib::MachineParameters parameters_;
  ZV_context *context_;  // the solved problem; not owned
  std::shared_ptr<bnblib::AbstractSolution> reference_solution_;  // debugging; empty when none
  std::vector<std::shared_ptr<bnblib::AbstractNode>> root_nodes_;  // by restart index
  std::int32_t user_stop_code_ = 0;  // -504 once the host's node routine asked to stop
  std::int64_t mip_debug_ = 0;
  MipDebugLog debug_log_;  // "zdbg_mip.log", shared with the MINLP object
  double shown_bound_;
  std::int32_t display_phase_ = 0;  // 0 nothing shown, 1 root relaxation, 2 root cuts, 3 tree
  std::int64_t shown_cut_count_ = 0;
  std::int32_t convexity_status_ = 0;
  std::shared_ptr<bnblib::AbstractSolution> shown_incumbent_;
  std::int64_t output_interval_ = 0;
  std::int64_t next_node_mark_ = 0;  // node count of the next interval line
  bool evaluation_warning_checked_ = false;
  // Set with the stop for the reasons that may cut running sub-solves short
  // (the host's stop request, the time limit): the other stop rules let the
  // running tasks finish, so that what they report does not depend on timing.
  std::atomic<bool> abort_sub_solves_{false};
  // The GUB rows of the solved problem, detected for GUB branching; owned,
  // released by the destructor; null when not detected.
  MINLPgub *gub_set_ = nullptr;

 private:
  // The texts of a progress line.
  struct LineTexts {
    std::string solution, tag, bound, gap;
  };

  // Steps of display_progress. The best bound: the roots' bounds the
  // convexity status allows, never worse than the last one shown.
  double best_bound(const TimeStampData &d) const;
  // The bound, gaps, last node objective, node count, strong-branching time
  // and sub-solve statistics into the context.
  void write_progress_results(const TimeStampData &d, double bound, double absolute, double relative);
  // Once a node is processed: warns when evaluations seem expensive.
  void check_evaluation_cost(const TimeStampData &d);
  // The host's node routine; -504 stops the run.
  void call_node_routine();
  // The host's stop request: user stop code, running sub-solves cut short,
  // the machine stopped. Under the lock.
  void stop_as_user();
  // The table phase with its header; true when a line is due.
  bool advance_display_phase(const TimeStampData &d);
  // Sets the stop flag when a rule holds; true when a line is due.
  bool apply_stop_rules(const TimeStampData &d, double seconds, double absolute, double relative,
                        Counter unexplored);
  void print_progress_line(const TimeStampData &d, const LineTexts &texts, double seconds,
                           double average_simplex_iterations, Counter unexplored);
  // The cuts of the last round of the root of that restart.
  Counter root_cut_count(Counter restart_index) const;

  // Construction steps: "IntermediaryOutputs" and the "NLPBB" containers of
  // the JSON report; the debugging reference solutions.
  void create_json_containers();
  void read_reference_solutions();
  // A new record appended to "IntermediaryOutputs".
  void append_intermediary_output();

  std::mutex unavailable_heuristics_mutex_;
  std::set<std::string> unavailable_heuristics_;  // warned about in this run
};

}  // namespace zorvan
