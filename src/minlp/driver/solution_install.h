// A solution's values written into a context: as its MIP incumbent, or as
// the solution its getters report.
#pragma once

#include "minlp/driver/solution.h"
#include "zorvan.h"

namespace zorvan {

// The incumbent flag, objective and point (allocated on first use).
void install_incumbent(ZV_context *zc, const Solution &solution);
// Objective, point, multipliers (constraints first, each part only when the
// solution has it), constraint values, error measures and optimality scale.
void install_solution_values(ZV_context *zc, const Solution &solution);

}  // namespace zorvan
