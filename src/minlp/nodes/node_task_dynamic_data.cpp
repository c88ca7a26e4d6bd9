/*
 * Constructs a node pass's result record on its task's base record.
 */
#include "minlp/nodes/node_task_dynamic_data.h"

namespace zorvan {

// The pass's own fields start from their in-class defaults, root_effort at -1.
NodeTaskDynamicData::NodeTaskDynamicData(ZorvanTask &task) : ZorvanTask::DynamicData(task) {}

}  // namespace zorvan
