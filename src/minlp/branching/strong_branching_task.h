// The tasks of strong branching at one node: one evaluation task per
// unreliable candidate solves the candidate's down and up branches and
// stores the outcome in the strong-branching task's results; the
// strong-branching task, which waits for all of them, branches the node on
// those outcomes, creates its children and publishes the observed
// pseudo-cost samples. The strong-branching task counts the node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "minlp/branching/strong_branching_result.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/variable_pseudo_cost_information.h"
#include "zorvan.h"

namespace zorvan {

class StrongBranchingTask : public ZorvanTask {
 public:
  // Made by the node task creator on node: copies the candidates and the
  // bounds and point of the node's solved sub-context; one unevaluated
  // result per variable of the main context.
  StrongBranchingTask(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node, Counter cutting_plane_round,
                      ZV_context *solved, std::vector<std::int64_t> candidates);
  ~StrongBranchingTask() override;

  // 1.
  std::int64_t get_duration() const override;
  // {restart index, -3.0}.
  std::vector<double> get_priority() const override;
  // restart + "_" + node id + "_" + round + "_strong_branching".
  std::string get_name() const override;
  // The STRONG_BRANCHING event line.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  // Nothing when the machine must stop; else the children and the merge.
  void run_task() override;

  std::vector<std::int64_t> candidates_;
  std::vector<double> lower_bounds_, upper_bounds_, point_;
  std::vector<StrongBranchingResult> results_;  // by variable index
};

class StrongBranchingEvaluationTask : public ZorvanTask {
 public:
  StrongBranchingEvaluationTask(ZorvanTask &creator, std::shared_ptr<NodeNLPBB> node, Counter cutting_plane_round,
                                std::int64_t variable, StrongBranchingTask &strong_branching_task);
  ~StrongBranchingEvaluationTask() override;

  // 4 at the root, else 2.
  std::int64_t get_duration() const override;
  // {restart index, -0.5}.
  std::vector<double> get_priority() const override;
  // The strong-branching task's name + "_" + variable.
  std::string get_name() const override;
  // The STRONG_BRANCHING_EVALUATION event line, with DOWN_VALUE and
  // UP_VALUE once the variable is evaluated.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  // Evaluates the variable into the strong-branching task's results, then
  // publishes statistics, solutions and one evaluation.
  void run_task() override;

  std::int64_t variable_;
  StrongBranchingTask *strong_branching_task_;  // not owned; outlives this task
};

// The event line of a strong-branching task up to its TYPE: "{\"RESTART_ID\":
// r, \"SOLUTION_VALUE\": \"<best, %f>\", \"TYPE\": \"<type>\"" (no closing
// brace).
std::string strong_branching_event_line(const ZorvanTask &task, const bnblib::TaskDynamicData &data, const char *type);

// The pseudo-cost samples of the evaluated candidates whose two branches
// both gave a point: one down and one up slope each, around the node's
// relaxation value; n records.
std::vector<VariablePseudoCostInformation> strong_branching_samples(const std::vector<std::int64_t> &candidates,
                                                                    const std::vector<double> &point,
                                                                    double relaxation_value,
                                                                    const std::vector<StrongBranchingResult> &results,
                                                                    std::size_t n);

}  // namespace zorvan
