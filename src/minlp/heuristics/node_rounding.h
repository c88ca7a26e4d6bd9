// Node rounding: a node pass rounds the point of its solved relaxation and
// checks the candidate, by one evaluation (mip_rounding 2) or by a continuous
// sub-solve with the integer variables fixed at the candidate (3: at the
// root always, elsewhere only when no constraint is violated by more than
// 1e-4; 4: always). A candidate that passes becomes a solution tagged with
// the rule's code.
#pragma once

#include <memory>

#include "minlp/driver/counter.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/heuristics/rounding_rule.h"
#include "zorvan.h"

namespace zorvan {

// One rule on the node pass node_task (run record data, solved sub-context
// with its integer types restored): the solution found, also appended to
// data's solutions, or empty. Every fixed-integer sub-solve (however many
// lazy-constraint passes it takes) adds one to nlp_solves.
std::shared_ptr<Solution> run_rounding_heuristics(ZorvanTask &node_task, ZorvanTask::DynamicData &data,
                                                  ZV_context *solved, RoundingRule rule, Counter &nlp_solves);

// The rounding block of a node pass, when mip_rounding is not 0: the rule
// list {FCRD} in turn; a solution better than incumbent (any when it is
// empty) replaces it and adds one to successes; the block's seconds are
// added to seconds.
void run_node_rounding(ZorvanTask &node_task, ZorvanTask::DynamicData &data, ZV_context *solved,
                       std::shared_ptr<Solution> &incumbent, Counter &nlp_solves, Counter &successes,
                       double &seconds);

}  // namespace zorvan
