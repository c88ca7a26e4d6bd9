// Flip and perturbation of the feasibility pump. A variable moves one unit
// toward the distance solution and never leaves its integer range; the
// perturbation draws exactly one number per movable variable, so two runs
// from one seed move the same variables.
#include "minlp/heuristics/feasibility_pump_moves.h"

#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {
namespace pump {

namespace {

// A range narrower than this holds one integer: the variable is fixed.
constexpr double kMinMoveWidth = 0.5;
// The perturbation moves a variable whose distance plus the shifted draw
// exceeds this.
constexpr double kPerturbationThreshold = 0.5;
constexpr double kDrawShift = 0.3;
// 2^64: a 64-bit draw divided by it lies in [0, 1).
constexpr double kDrawScale = 18446744073709551616.0;

bool is_binary(std::int32_t type) { return type == ZVL_VARTYPE_BINARY; }

}  // namespace

std::vector<MoveRange> move_ranges(const ZV_context *distance, const std::int32_t *types, std::int32_t n) {
  const double tol = distance->options.mip_integer_tol;
  std::vector<MoveRange> ranges(static_cast<std::size_t>(n), MoveRange{0.0, -1.0});
  for (std::int32_t j = 0; j < n; ++j) {
    if (!is_integer_type(types[j])) continue;
    double lower = std::floor(distance->app_xLoBnds[j] + tol);
    double upper = std::ceil(distance->app_xUpBnds[j] - tol);
    if (distance->app_xLoTight != nullptr && distance->app_xUpTight != nullptr) {
      lower = std::max(lower, std::floor(distance->app_xLoTight[j] + tol));
      upper = std::min(upper, std::ceil(distance->app_xUpTight[j] - tol));
    }
    ranges[static_cast<std::size_t>(j)] = {lower, upper};
  }
  return ranges;
}

bool is_movable(const MoveRange &range, double rounded, double target) {
  if (range.upper - range.lower < kMinMoveWidth || rounded == target) return false;
  const double moved = moved_value(rounded, target);
  return range.lower <= moved && moved <= range.upper;
}

double moved_value(double rounded, double target) { return rounded > target ? rounded - 1.0 : rounded + 1.0; }

bool flip_one(const std::int32_t *types, const std::vector<MoveRange> &ranges, std::vector<double> &rounded,
              const double *target) {
  std::int32_t chosen = -1;
  double chosen_distance = 0.0;
  for (std::int32_t j = 0; j < static_cast<std::int32_t>(ranges.size()); ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    if (!is_integer_type(types[j]) || !is_movable(ranges[k], rounded[k], target[j])) continue;
    const double distance = std::fabs(rounded[k] - target[j]);
    const bool better = chosen < 0 || (is_binary(types[j]) && !is_binary(types[chosen])) ||
                        (is_binary(types[j]) == is_binary(types[chosen]) && distance > chosen_distance);
    if (!better) continue;
    chosen = j;
    chosen_distance = distance;
  }
  if (chosen < 0) return false;
  const std::size_t k = static_cast<std::size_t>(chosen);
  rounded[k] = moved_value(rounded[k], target[chosen]);
  return true;
}

void perturb(const std::int32_t *types, const std::vector<MoveRange> &ranges, std::vector<double> &rounded,
             const double *target, std::mt19937_64 &generator) {
  for (std::int32_t j = 0; j < static_cast<std::int32_t>(ranges.size()); ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    if (!is_integer_type(types[j]) || !is_movable(ranges[k], rounded[k], target[j])) continue;
    const double u = static_cast<double>(generator()) / kDrawScale;
    const double rho = u - kDrawShift;
    if (std::fabs(rounded[k] - target[j]) + std::max(rho, 0.0) > kPerturbationThreshold)
      rounded[k] = moved_value(rounded[k], target[j]);
  }
}

}  // namespace pump
}  // namespace zorvan
