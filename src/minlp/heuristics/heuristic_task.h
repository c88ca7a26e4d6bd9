// The frame every primal heuristic task shares: construction from its
// creator, the priority {restart index, -1.0}, two time stamps, the name
// (creator's name + the heuristic's suffix) and the HEURISTIC event line. A
// run builds its sub-problems with build_context, solves them, repeats while
// lazy constraints add cuts, tags each solution with its producer code and
// publishes through its targeted time stamp; a sub-solve that fails, or ends
// with a code the classifiers do not list, finds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/heuristic_statistics.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/free_context.h"
#include "zorvan.h"

namespace zorvan {

class TimeStampData;

// The sub-problem mode of a heuristic's sub-problem (setSubproblemMode).
constexpr int kHeuristicSubproblemMode = 1;

// What a finished run adds to the report beside its statistics: the JSON
// array ("FeasibilityPump", "MPEC") of its record, none when null, and the
// pump's iteration count (none when negative). publish files the record by
// the task's start position, so that the array's order does not depend on
// which worker published first.
struct HeuristicReport {
  const char *json_array = nullptr;
  Counter iterations = -1;
  Counter position = -1;  // set by publish
};

// The publishing function of every heuristic, applied under the machine's
// mutex to the targeted time stamp t: the run's statistics and solutions
// (publish_results), one call, the run's seconds and, when the run improved
// the best solution, one success in the heuristic's statistics, then the
// JSON record of the report.
void publish_heuristic_results(ZorvanTask::DynamicData &data, TimeStampData &t, HeuristicIndex heuristic,
                               const HeuristicReport &report);

// Whether a sub-solve's return code holds a feasible point; a code the
// classifier does not list holds none.
bool heuristic_found_point(int return_code);

// What a task changes on its freshly built sub-problem.
using SubproblemEdit = std::function<void(ZV_context *sub)>;

// One sub-solve of the running task of data: build_context with options
// into sub (the context it held is freed once the new one exists), edit,
// ZV_solve, the statistics into data, and again while the host's lazy
// constraints add cuts (checked as if the solve returned 0 when
// lazy_check_as_feasible; a code the classifier does not list is not
// checked). The final return code; sub holds the solved sub-context.
int solve_subproblem(ZorvanTask::DynamicData &data, OwnedContext &sub, const SubproblemEdit &edit,
                     SubproblemOptions options = {}, bool lazy_check_as_feasible = false);

class HeuristicTask : public ZorvanTask {
 public:
  // {restart index, -1.0}.
  std::vector<double> get_priority() const override;
  // 2.
  std::int64_t get_duration() const override;
  // name_.
  std::string get_name() const override;
  // {"RESTART_ID": r, "SOLUTION_VALUE": "<best, %f>", "TYPE": "HEURISTIC",
  // "NAME": "<event_name_>"}.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;

 protected:
  // The node shared with the sizes of its lists at this moment (the task's
  // sub-problems read only those), the round stored, the creator's restart
  // index, and name_ = creator's name + name_suffix.
  HeuristicTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                const std::string &name_suffix, std::string event_name);

  // When return_code holds a feasible point, the solution of the solved
  // sub-context tagged origin joins data's solutions; whether it did.
  bool record_if_feasible(DynamicData &data, ZV_context *solved, int return_code, const std::string &origin);
  // Hands publish_heuristic_results to the targeted time stamp.
  void publish(DynamicData &data, HeuristicIndex heuristic, const HeuristicReport &report = {});
  // Hands only publish_results (statistics and solutions, no heuristic row)
  // to the targeted time stamp.
  void publish_solutions(DynamicData &data);
  // The best value of the run's solutions, "%f".
  static std::string best_value_text(const bnblib::TaskDynamicData &data);
  // The running task's record.
  DynamicData &dynamic_data();

  std::string name_;
  std::string event_name_;  // NAME of the event line
};

}  // namespace zorvan
