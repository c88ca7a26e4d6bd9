// The whole-vector rounding rules: every entry set in one pass, without
// presolve expansion. Bounds are taken as the integers inside them,
// ceil(lb - tol) and floor(ub + tol), so no rule leaves the bounds.
#include <cmath>
#include <cstdint>
#include <vector>

#include "context/context.h"
#include "minlp/heuristics/rounding_procedures.h"
#include "minlp/heuristics/rounding_steps.h"

namespace zorvan {

namespace {

using rounding::IntegerRange;
using rounding::integer_range;

// target when the range holds it; otherwise the range's end nearer to it.
std::vector<double> toward_value(ZV_context *zc, double target) {
  std::vector<double> v(static_cast<std::size_t>(zc->app_n));
  for (std::int32_t j = 0; j < zc->app_n; ++j) v[static_cast<std::size_t>(j)] = rounding::clamp_to(integer_range(zc, j), target);
  return v;
}

// Each variable at one end of its range.
std::vector<double> at_bound(ZV_context *zc, bool upper) {
  std::vector<double> v(static_cast<std::size_t>(zc->app_n));
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    const IntegerRange range = integer_range(zc, j);
    v[static_cast<std::size_t>(j)] = upper ? range.upper : range.lower;
  }
  return v;
}

// Continuous variables keep x; integer ones beyond their range take its
// nearer end, the others floor(x) (ceil(x) when up), kept in the range.
std::vector<double> plain_rounding(ZV_context *zc, const double *x, bool up) {
  const double tol = rounding::integer_tolerance(zc);
  std::vector<double> v(x, x + zc->app_n);
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (!rounding::is_integer_variable(zc, j)) continue;
    const IntegerRange range = integer_range(zc, j);
    double value;
    if (rounding::round_down(x[j], tol) < range.lower) {
      value = range.lower;
    } else if (rounding::round_up(x[j], tol) > range.upper) {
      value = range.upper;
    } else {
      value = rounding::clamp_to(range, up ? std::ceil(x[j]) : std::floor(x[j]));
    }
    v[static_cast<std::size_t>(j)] = value;
  }
  return v;
}

}  // namespace

std::vector<double> round_point_toward_zero(ZV_context *zc, const double *) { return toward_value(zc, 0.0); }
std::vector<double> round_point_toward_one(ZV_context *zc, const double *) { return toward_value(zc, 1.0); }
std::vector<double> lower_bound_point(ZV_context *zc, const double *) { return at_bound(zc, false); }
std::vector<double> upper_bound_point(ZV_context *zc, const double *) { return at_bound(zc, true); }
std::vector<double> round_point_down(ZV_context *zc, const double *x) { return plain_rounding(zc, x, false); }
std::vector<double> round_point_up(ZV_context *zc, const double *x) { return plain_rounding(zc, x, true); }

}  // namespace zorvan
