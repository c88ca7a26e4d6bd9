// The start of one multistart solve on its sub-context, by its strategy.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "multistart/initial_point_strategy.h"
#include "multistart/machine_global_data.h"
#include "zorvan.h"

namespace zorvan {
namespace multistart {

// Sets up the sub-context's start: the root task's point (strategy 0), the
// user's current point (1), a random point (2, copied into point, n values),
// or the quadratic initialisation ncvx_qcqp_init = strategy - 2 (3 to 6).
// A random candidate in a known basin of start_data's population is drawn
// again, at most K + 1 times; the next one is taken untested. Returns the
// number of rejected candidates. A failing setter or a missing root point
// throws a runtime error.
std::int32_t set_start_point(MachineGlobalData &machine, const TimeStampData &start_data,
                             InitialPointStrategy strategy, std::vector<double> &point, std::mt19937_64 &generator,
                             ZV_context *sub_context);

}  // namespace multistart
}  // namespace zorvan
