// RENS, RINS and mutation neighbourhoods: fixings of integer variables near
// integral values (RENS), on which two points agree (RINS) or drawn at
// random (mutation).
#include "minlp/heuristics/lns_neighbourhoods.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "context/context.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {

namespace {

// Without a type array no variable counts as integer, so the three fixings below change nothing.
// Index j must mean the same variable in host and sub.
bool integer_in_host(const ZV_context *main_context, std::int32_t j) {
  return main_context->app_xType != nullptr && is_integer_type(main_context->app_xType[j]);
}

}  // namespace

void fix_near_integral_values(const ZV_context *main_context, ZV_context *sub, const double *point) {
  for (std::int32_t j = 0; j < sub->app_n; ++j) {
    if (!integer_in_host(main_context, j)) continue;
    const double p = point[j];
    const double k = std::floor(p + kNeighbourhoodDistance);
    // Equal only if an integer lies within the distance of p: with distance 0.1, 1.95 gives 2 and
    // 2, but 2.3 gives 2 and 3 and stays free.
    if (std::ceil(p - kNeighbourhoodDistance) != k) continue;
    // Bounds only tighten: k = 2 turns [0, 5] into [2, 2].
    sub->app_xLoBnds[j] = std::max(k, sub->app_xLoBnds[j]);
    sub->app_xUpBnds[j] = std::min(k, sub->app_xUpBnds[j]);
  }
}

// The second point is read from sub's own app_x, which must be filled before the call.
void fix_agreeing_values(const ZV_context *main_context, ZV_context *sub, const double *incumbent) {
  for (std::int32_t j = 0; j < sub->app_n; ++j) {
    if (!integer_in_host(main_context, j)) continue;
    const double c = sub->app_x[j];
    const double r = round_to_nearest(c);
    // The negated test also skips a NaN c.
    if (!(std::fabs(c - r) <= kNeighbourhoodDistance) || round_to_nearest(incumbent[j]) != r) continue;
    sub->app_xLoBnds[j] = r;
    sub->app_xUpBnds[j] = r;
  }
}

void fix_random_half(const ZV_context *main_context, ZV_context *sub, const double *point, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  for (std::int32_t j = 0; j < sub->app_n; ++j) {
    if (!integer_in_host(main_context, j)) continue;
    // One draw per integer variable, so equal seeds and types free the same ones; about half, not
    // exactly.
    if ((generator() & 1U) != 0) continue;
    const double v = round_to_nearest(point[j]);
    sub->app_xLoBnds[j] = v;
    sub->app_xUpBnds[j] = v;
  }
}

}  // namespace zorvan
