// The merge of one node pass's results into the data of the time stamp the
// pass targets. Floating-point sums that decide the search (the pseudo-cost
// samples) are filed under the pass's position and added in position order
// when the machine reaches the time stamp, so the outcome does not depend on
// which pass merged first.
#pragma once

#include <memory>
#include <vector>

#include "minlp/driver/counter.h"
#include "minlp/driver/time_stamp_data.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/node_task_dynamic_data.h"

namespace zorvan {

// Adds samples field by field to t's pseudo-cost increments filed under
// the publishing task's position.
void file_pseudo_costs(const std::vector<VariablePseudoCostInformation> &samples, Counter position,
                       TimeStampData &t);
// Applies data, the record of the pass at position over node, to t; runs
// under the machine lock (update_targeted_time_stamp_data).
void merge_node_results(NodeTaskDynamicData &data, const std::shared_ptr<NodeNLPBB> &node, Counter position,
                        TimeStampData &t);

}  // namespace zorvan
