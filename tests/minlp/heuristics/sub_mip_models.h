// The small mixed-integer models of the sub-search heuristics tests.
#pragma once

#include <vector>

#include "minlp/search/search_models.h"
#include "zorvan.h"

namespace heuristictest {

// M3: max 8x1 + 11x2 + 6x3 - 2z,  5x1 + 7x2 + 4x3 - z <= 15.98,  x binary,
// z in [0, 10]. Relaxation x = (1, 1, 0.995), z = 0, 24.97; optimum 24.96
// at x = (1, 1, 1), z = 0.02.
void load_m3(ZV_context *zc);

// P1: the knapsack max 8x1+11x2+6x3+4x4, 5x1+7x2+4x3+3x4 <= 14, binary;
// relaxation (1, 1, 0.5, 0), 22; optimum 21 at (0, 1, 1, 1).
void load_p1(ZV_context *zc);

// max y + b,  a . (y, b) <= rhs,  y integer in [0, y_upper], b binary.
void load_integer_beside_binary(ZV_context *zc, const std::vector<double> &a, double rhs, double y_upper);

}  // namespace heuristictest
