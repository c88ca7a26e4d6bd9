// The merge of one node pass's results into the data of the time stamp the
// pass targets. Floating-point sums that decide the search (the pseudo-cost
// samples) are filed under the pass's position and added in position order
// when the machine reaches the time stamp, so the outcome does not depend on
// which pass merged first.
#pragma once

#include <memory>

#include "minlp/driver/counter.h"
#include "minlp/driver/time_stamp_data.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/node_task_dynamic_data.h"

namespace zorvan {

// Applies data, the record of the pass at position over node, to t; runs
// under the machine lock (update_targeted_time_stamp_data).
void merge_node_results(NodeTaskDynamicData &data, const std::shared_ptr<NodeNLPBB> &node, Counter position,
                        TimeStampData &t);

}  // namespace zorvan
