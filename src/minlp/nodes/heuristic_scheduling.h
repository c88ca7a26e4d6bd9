// Which primal heuristic tasks a node pass creates: at the root the enabled
// ones, elsewhere each on a fixed fraction of the node tasks chosen by the
// task's position (the order in which the engine started it), so the choice
// is the same in every run with the same number of threads; in the first
// search away from the root none until non-convexity was seen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "minlp/driver/counter.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/zorvan_task.h"
#include "options/solver_options.h"
#include "zorvan.h"

namespace zorvan {

// The heuristics of the scheduling table, in table order.
enum class ScheduledHeuristic {
  DichotomicRoundingUp,
  DichotomicRoundingDown,
  FeasibilityPump,
  Mpec,
  LocalSearch,
  FractionalDiving,      // kind 4
  VectorLengthDiving,    // kind 5
  CoefficientDiving,     // kind 6
  GuidedDiving,          // kind 7, from the incumbent
  LineSearchDiving,      // kind 8, from the root's point
  Rens,
  RinsFromIncumbent,
  RinsFromMipStart,
};

// What the table reads of one node pass.
struct SchedulingInput {
  bool root = false;       // the node has no father
  bool root_pass = false;  // the root's first or final pass, not the first pass after the restart
  std::int64_t position = 0;
  bool general_integers = false;  // an integer variable of type 1
  Counter integers = 0;           // integer and binary variables
  Counter free = 0;               // of those, not fixed in the sub-context
  Counter near = 0;               // free ones within 0.01 of an integer
  Counter agree = 0;              // near ones that round as the incumbent does
  Counter mip_start_agree = 0;    // integral ones that round as the MIP start does
  bool incumbent = false;
  bool mip_start = false;
};

// The counts of the pass from the sub-context's point, the main context's
// types and the incumbent (may be null) and MIP start (may be null).
SchedulingInput count_scheduling_input(ZV_context *main_context, ZV_context *solved, const Solution *incumbent);

// The heuristics the table creates for the options (resolved values).
std::vector<ScheduledHeuristic> plan_heuristics(const SolverOptions &options, const SchedulingInput &input);

// The scheduling of a node pass: node_task is the running pass on its node
// (round r), data its run record, solved its sub-context, incumbent the
// pass's local incumbent (may be empty), final_pass true on the node's last
// pass. Each planned task is made through its factory slot with node_task as
// creator, the node, round r + 1 and its arguments, and queued under
// node_task.
void schedule_heuristics(ZorvanTask &node_task, ZorvanTask::DynamicData &data, ZV_context *solved,
                         const std::shared_ptr<Solution> &incumbent, bool final_pass);

}  // namespace zorvan
