// The run that RENS and RINS share: a node-limited mixed-integer sub-solve
// of a neighbourhood that stops at its first integer-feasible point.
#pragma once

#include <functional>
#include <string>

#include "minlp/driver/counter.h"
#include "minlp/driver/zorvan_task.h"
#include "zorvan.h"

namespace zorvan {

// The node limit of a RENS or RINS sub-search.
constexpr Counter kLnsNodeLimit = 2;

// Writes a neighbourhood into a freshly built sub-problem.
using Neighbourhood = std::function<void(ZV_context *sub)>;

// Builds the sub-problem, applies neighbourhood, starts it at point, sets
// the sub-search options (most-fractional branching, no restart, pump or
// MISQP, max_nodes nodes, stop at the first feasible point) and the cutoff,
// solves; the incumbent joins data's solutions tagged code.
void run_neighbourhood_search(ZorvanTask::DynamicData &data, const Neighbourhood &neighbourhood, const double *point,
                              Counter max_nodes, const std::string &code);

}  // namespace zorvan
