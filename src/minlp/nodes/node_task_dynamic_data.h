// What one node pass collects for the merge into its targeted time stamp.
#pragma once

#include <cstdint>
#include <vector>

#include "minlp/driver/counter.h"
#include "minlp/driver/cut_statistics.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/cut.h"
#include "minlp/nodes/variable_pseudo_cost_information.h"

namespace zorvan {

class NodeTaskDynamicData : public ZorvanTask::DynamicData {
 public:
  explicit NodeTaskDynamicData(ZorvanTask &task);

  std::int32_t convexity_flag = 0;  // -1 when the pass saw a sign of non-convexity
  bool out_of_memory = false;       // a sub-solve returned -503
  std::int32_t root_relaxation_code = 0;  // -300 or -301 of an unbounded root relaxation
  double root_effort = -1.0;        // work of the root's first relaxation
  Counter root_cut_passes = 0;      // root passes that added cuts
  Counter relaxations_at_root = 0;
  Counter relaxations = 0;
  double relaxation_seconds = 0.0;
  Counter rounding_nlp_solves = 0;  // fixed-integer sub-solves of node rounding
  Counter rounding_successes = 0;
  double rounding_time = 0.0;
  Counter created_tasks = 0;     // children and multistart retries
  bool counts_as_node = true;    // the pass finishes its node
  bool restart_requested = false;
  // The pass closed its node without a usable solve of its relaxation.
  bool closed_without_proof = false;
  CutStatisticsTable cut_statistics;
  CutList new_global_cuts;  // found at the root, for the time stamp's cuts
  CutList callback_cuts;    // made by the pass from the host's lazy constraints
  // The host's lazy-constraint routine is not asked again in this pass: its
  // last rows all held at the point, or the pass ran its most rounds.
  bool lazy_rows_settled = false;
  double callback_seconds = 0.0;
  // n zero records once the pass starts.
  std::vector<VariablePseudoCostInformation> pseudo_cost_increments;
};

}  // namespace zorvan
