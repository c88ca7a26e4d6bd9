// The multi-step rounding procedures: the pre-assignment pass, the steps of
// each member of the family and the presolve expansion. The constraint-
// directed members answer an empty vector when the evaluation at x fails.
#include "minlp/heuristics/rounding_procedures.h"

#include "minlp/heuristics/rounding_steps.h"

namespace zorvan {

namespace {

using rounding::RoundingState;

// Pending variables this close to an integer go to it before the
// constraint-directed and parity steps.
constexpr double kNearIntegerThreshold = 0.2;
// The root-direction step of LFCR rounds only variables this far from the
// root point; LRDG rounds all.
constexpr double kRootDistanceThreshold = 0.4;

// The pre-assignment, then steps(state) and the presolve expansion; empty
// when a step failed.
template <typename Steps>
std::vector<double> round_with(ZV_context *zc, const double *x, Steps steps) {
  RoundingState state = rounding::pre_assign(zc, x);
  if (!steps(state)) return {};
  return rounding::expand(zc, state);
}

}  // namespace

std::vector<double> round_point(ZV_context *zc, const double *x) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_nearest(zc, s, x);
    return true;
  });
}

std::vector<double> round_point_by_constraints(ZV_context *zc, const double *x) {
  return round_with(zc, x, [&](RoundingState &s) { return rounding::round_pending_by_constraints(zc, s, x); });
}

std::vector<double> round_point_toward_root(ZV_context *zc, const double *x, const double *root) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_toward_root(zc, s, x, root, 0.0);
    return true;
  });
}

std::vector<double> round_point_by_parity(ZV_context *zc, const double *x) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_by_parity(zc, s, x);
    return true;
  });
}

std::vector<double> round_point_near_then_constraints(ZV_context *zc, const double *x) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_near_integers(zc, s, x, kNearIntegerThreshold);
    return rounding::round_pending_by_constraints(zc, s, x);
  });
}

std::vector<double> round_point_near_then_parity(ZV_context *zc, const double *x) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_near_integers(zc, s, x, kNearIntegerThreshold);
    rounding::round_by_parity(zc, s, x);
    return true;
  });
}

std::vector<double> round_point_root_near_constraints(ZV_context *zc, const double *x, const double *root) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_toward_root(zc, s, x, root, kRootDistanceThreshold);
    rounding::round_near_integers(zc, s, x, kNearIntegerThreshold);
    return rounding::round_pending_by_constraints(zc, s, x);
  });
}

// Near-integer step with the threshold, then every other pending variable
// one way.
std::vector<double> round_point_up_beyond_threshold(ZV_context *zc, const double *x, double threshold) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_near_integers(zc, s, x, threshold);
    rounding::round_all_pending(zc, s, x, true);
    return true;
  });
}

std::vector<double> round_point_down_beyond_threshold(ZV_context *zc, const double *x, double threshold) {
  return round_with(zc, x, [&](RoundingState &s) {
    rounding::round_near_integers(zc, s, x, threshold);
    rounding::round_all_pending(zc, s, x, false);
    return true;
  });
}

}  // namespace zorvan
