// Integer ranges, the pre-assignment pass and the simple steps of the
// multi-step rounding procedures, and the closing presolve expansion.
#include "minlp/heuristics/rounding_steps.h"

#include <algorithm>

#include "context/context.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_helpers.h"
#include "presolve/problem/presolve_map.h"

namespace zorvan {
namespace rounding {

// Turns a point into integer values step by step on a shared RoundingState. pre_assign creates the
// state and settles the clear cases; each later step acts only on entries still pending and marks
// what it sets, so a variable belongs to the first step that takes it. The order of steps
// therefore matters: round_near_integers has to run before a step that settles all the rest.
// expand comes last, since entries still pending hold 0.
double integer_tolerance(const ZV_context *zc) { return zc->options.mip_integer_tol; }

IntegerRange integer_range(const ZV_context *zc, std::int32_t j) {
  const double tol = integer_tolerance(zc);
  // The tolerance forgives noise in the bounds: with tol 1e-6 a lower bound of 2.0000001 gives 2,
  // not 3. Bounds with no integer between them give a crossed range, such as 2.3 and 2.7, which
  // become lower 3 and upper 2.
  return {std::ceil(zc->app_xLoBnds[j] - tol), std::floor(zc->app_xUpBnds[j] + tol)};
}

double clamp_to(const IntegerRange &range, double v) { return std::max(range.lower, std::min(range.upper, v)); }

bool is_integer_variable(const ZV_context *zc, std::int32_t j) {
  return zc->app_xType != nullptr && is_integer_type(zc->app_xType[j]);
}

RoundingState pre_assign(const ZV_context *zc, const double *x) {
  const std::int32_t n = zc->app_n;
  const double tol = integer_tolerance(zc);
  RoundingState state{std::vector<double>(static_cast<std::size_t>(n), 0.0),
                      std::vector<unsigned char>(static_cast<std::size_t>(n), 0)};
  for (std::int32_t j = 0; j < n; ++j) {
    if (!is_integer_variable(zc, j)) {
      state.set(j, x[j]);
      continue;
    }
    const IntegerRange range = integer_range(zc, j);
    const double down = round_down(x[j], tol);
    const double up = round_up(x[j], tol);
    // With range [0, 3], x = -0.4 has down = -1 and takes 0, while x = 3.2 has up = 4 and takes 3.
    // What passes both tests has its two neighbouring integers inside the range, which is why the
    // later steps round without clamping.
    if (down < range.lower) {
      state.set(j, range.lower);
    } else if (up > range.upper) {
      state.set(j, range.upper);
    } else if (down == up) {
      state.set(j, up);
    } else if (zc->app_xPresolveRemoved != nullptr && zc->app_xPresolveRemoved[j] != 0) {
      // Marking the entry as set keeps it out of the later steps and out of the index sum in
      // round_by_parity.
      state.set(j, 0.0);
    }
  }
  return state;
}

void round_near_integers(const ZV_context *zc, RoundingState &state, const double *x, double threshold) {
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (!state.pending(j)) continue;
    const double nearest = round_to_nearest(x[j]);
    // With threshold 0.2, x = 2.85 becomes 3, while 2.6 is 0.4 away and stays pending.
    if (std::fabs(x[j] - nearest) <= threshold) state.set(j, nearest);
  }
}

void round_nearest(const ZV_context *zc, RoundingState &state, const double *x) {
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (state.pending(j)) state.set(j, round_to_nearest(x[j]));
  }
}

void round_by_parity(const ZV_context *zc, RoundingState &state, const double *x) {
  const double tol = integer_tolerance(zc);
  std::int64_t sum = 0;
  // The sum must be complete before the first set call, which takes an entry out of the pending
  // ones. For pending indices 1, 2 and 5 it starts at 8: 1 goes up, the sum becomes 9 and 2 goes
  // down, then 11 and 5 goes down.
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (state.pending(j)) sum += j;
  }
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (!state.pending(j)) continue;
    state.set(j, sum % 2 == 0 ? round_up(x[j], tol) : round_down(x[j], tol));
    sum += j;
  }
}

void round_toward_root(const ZV_context *zc, RoundingState &state, const double *x, const double *root,
                       double threshold) {
  const double tol = integer_tolerance(zc);
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    // The negated comparison also skips a NaN distance. The equal case below is reached only with
    // a threshold of zero or less.
    if (!state.pending(j) || !(std::fabs(root[j] - x[j]) >= threshold)) continue;
    if (x[j] < root[j]) {
      state.set(j, round_down(x[j], tol));
    } else if (x[j] > root[j]) {
      state.set(j, round_up(x[j], tol));
    } else {
      state.set(j, round_to_nearest(x[j]));
    }
  }
}

void round_all_pending(const ZV_context *zc, RoundingState &state, const double *x, bool up) {
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (state.pending(j)) state.set(j, up ? std::ceil(x[j]) : std::floor(x[j]));
  }
}

std::vector<double> expand(ZV_context *zc, RoundingState &state) {
  // The expansion works in place on the value array, and its return code is dropped, so the values
  // are returned whatever it reports.
  if (!state.value.empty()) (void)presolveExpandPoint(zc, zc->presolveData, state.value.data());
  return state.value;
}

}  // namespace rounding
}  // namespace zorvan
