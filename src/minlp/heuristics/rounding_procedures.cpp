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

// The constraint-directed step and the expansion; empty when it failed.
std::vector<double> finish_by_constraints(ZV_context *zc, RoundingState &state, const double *x) {
  if (!rounding::round_pending_by_constraints(zc, state, x)) return {};
  return rounding::expand(zc, state);
}

}  // namespace

std::vector<double> round_point(ZV_context *zc, const double *x) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_nearest(zc, state, x);
  return rounding::expand(zc, state);
}

std::vector<double> round_point_by_constraints(ZV_context *zc, const double *x) {
  RoundingState state = rounding::pre_assign(zc, x);
  return finish_by_constraints(zc, state, x);
}

std::vector<double> round_point_toward_root(ZV_context *zc, const double *x, const double *root) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_toward_root(zc, state, x, root, 0.0);
  return rounding::expand(zc, state);
}

std::vector<double> round_point_by_parity(ZV_context *zc, const double *x) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_by_parity(zc, state, x);
  return rounding::expand(zc, state);
}

std::vector<double> round_point_near_then_constraints(ZV_context *zc, const double *x) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_near_integers(zc, state, x, kNearIntegerThreshold);
  return finish_by_constraints(zc, state, x);
}

std::vector<double> round_point_near_then_parity(ZV_context *zc, const double *x) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_near_integers(zc, state, x, kNearIntegerThreshold);
  rounding::round_by_parity(zc, state, x);
  return rounding::expand(zc, state);
}

std::vector<double> round_point_root_near_constraints(ZV_context *zc, const double *x, const double *root) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_toward_root(zc, state, x, root, kRootDistanceThreshold);
  rounding::round_near_integers(zc, state, x, kNearIntegerThreshold);
  return finish_by_constraints(zc, state, x);
}

std::vector<double> round_point_up_beyond_threshold(ZV_context *zc, const double *x, double threshold) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_near_integers(zc, state, x, threshold);
  rounding::round_all_pending(zc, state, x, true);
  return rounding::expand(zc, state);
}

std::vector<double> round_point_down_beyond_threshold(ZV_context *zc, const double *x, double threshold) {
  RoundingState state = rounding::pre_assign(zc, x);
  rounding::round_near_integers(zc, state, x, threshold);
  rounding::round_all_pending(zc, state, x, false);
  return rounding::expand(zc, state);
}

}  // namespace zorvan
