// The check of the host's lazy constraints after a sub-solve.
#pragma once

#include "minlp/driver/zorvan_task.h"
#include "zorvan.h"

namespace zorvan {

// True when the point of the solved sub-context stands; false when the
// host's lazy-constraint routine appended rows, which then became type-8 cuts
// in data.lazy_constraints (the caller builds and solves again).
bool check_lazy_constraints(ZV_context *main_context, ZV_context *solved, int return_code,
                            ZorvanTask::DynamicData &data);

}  // namespace zorvan
