// The moves of the feasibility pump on a rounded point x~ against the
// distance solution x*: the integer range each variable may move in, the
// flip of one variable when a pass made no progress, and the random
// perturbation that breaks a cycle at the root.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "zorvan.h"

namespace zorvan {
namespace pump {

// The integers variable j may reach in the distance sub-problem: the tighter
// of its bounds and its presolve-tightened bounds, each rounded outward
// unless within mip_integer_tol of an integer (a deduced lower bound 0.25
// still lets the variable move to 0). Continuous variables get an empty
// range.
struct MoveRange {
  double lower;
  double upper;
};
std::vector<MoveRange> move_ranges(const ZV_context *distance, const std::int32_t *types, std::int32_t n);

// The integer variables of types (n entries) whose value x~ may move one
// unit toward x*: not fixed (a range at least kMinMoveWidth wide), x~ off x*,
// and the moved value inside the range.
bool is_movable(const MoveRange &range, double rounded, double target);
// x~[j] one unit toward x*[j].
double moved_value(double rounded, double target);

// Moves the one movable variable a binary beats a general integer, a larger
// |x~ - x*| beats a smaller one and a lower index wins ties; whether one
// moved.
bool flip_one(const std::int32_t *types, const std::vector<MoveRange> &ranges, std::vector<double> &rounded,
              const double *target);

// For every movable integer variable in index order one draw u in [0, 1)
// of generator; the variable moves when |x~ - x*| + max(u - 0.3, 0) > 0.5.
void perturb(const std::int32_t *types, const std::vector<MoveRange> &ranges, std::vector<double> &rounded,
             const double *target, std::mt19937_64 &generator);

}  // namespace pump
}  // namespace zorvan
