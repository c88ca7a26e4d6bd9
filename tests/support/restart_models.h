// Small models on which barrier runs restart or switch into the feasibility
// problem, with what their solves must show.
#pragma once

#include "context/context.h"

namespace zvtest {

// min x1 + x2 s.t. x1^2 + x2^2 <= 1, x1^2 + x2^2 >= 4: non-convex and
// infeasible (the smallest violation is 1.5 at any point with |x|^2 = 2.5).
void buildInfeasibleRing(ZV_context *zc);

// min x1 s.t. x1^2 - x2 - 1 = 0, x1 - x3 - 0.5 = 0, x2, x3 >= 0 from
// (-2, 1, 1), a start that traps line searches. Optimum (1, 0, 0.5), f = 1.
void buildTrappedStart(ZV_context *zc);

// min -10 sum of the squares of the norm coordinates, each block
// ||(x_a, x_b)|| - t_k <= 0 with an L2-norm term and the bound t_k <= 1, from (0.5, -0.2, 1)
// per block: `blocks` blocks of three variables; f = -10 per block.
void buildConeRestart(ZV_context *zc, int blocks);

}  // namespace zvtest
