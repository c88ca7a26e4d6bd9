// One Feasibility Jump run: builds the model and the solver, searches until
// the first point that violates no row of the model or a limit, and reports.
#pragma once

#include "minlp/driver/zorvan_task.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "minlp/heuristics/localsearch/local_search_result.h"
#include "zorvan.h"

namespace zorvan {

void run_feasibility_jump(LocalSearchResult &result, ZorvanTask::DynamicData &data, ZV_context *sub_context,
                          LocalSearchParameters &parameters);

}  // namespace zorvan
