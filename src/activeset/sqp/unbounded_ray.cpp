// Unboundedness of a QP model seen along the SQP step. The QP subproblem
// carries 1e-8 on its diagonal, so on an unbounded QP each step stops at a
// length of about |g| / 1e-8 and the objective falls by the same amount per
// iteration, never reaching objrange within the iteration limit. The
// model's own objective along the ray of the step decides instead: when
// the ray from the feasible iterate stays feasible while the objective
// passes objrange, the problem is unbounded (-300).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "activeset/active_set_derivatives.h"
#include "activeset/sqp/sqp_step.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_params.h"

namespace {

// Step entries below this share of the largest one are finite moves (onto
// a bound, say), not part of the ray; the ray is tested as it is.
constexpr double kRayEntryShare = 1e-6;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr int32_t kMaximise = 1;

// How far along the ray a value v with the given rate keeps within the
// sides its kind makes finite.
double reachOf(double v, double rate, int32_t kind, double lo, double up) {
  const bool lower = kind == BOUND_LOWER || kind == BOUND_RANGE || kind == BOUND_EQUAL;
  const bool upper = kind == BOUND_UPPER || kind == BOUND_RANGE || kind == BOUND_EQUAL;
  if (rate > 0.0 && upper) return std::max(0.0, (up - v) / rate);
  if (rate < 0.0 && lower) return std::max(0.0, (v - lo) / -rate);
  return kNoLimit;
}

// The ray: the QP step's entries of the variables, small ones dropped, in
// units of the largest one; empty when the step is zero.
std::vector<double> rayOf(const double *step, int32_t n) {
  double big = 0.0;
  for (int32_t j = 0; j < n; ++j) big = std::max(big, std::fabs(step[j]));
  if (!(big > 0.0)) return {};
  std::vector<double> r(step, step + n);
  for (double &e : r) e = std::fabs(e) < kRayEntryShare * big ? 0.0 : e / big;
  return r;
}

// The length of the ray that keeps the variables and the (linear) rows
// within their sides, from the iterate x with row values c.
double feasibleLength(const ZV_context *zc, const std::vector<double> &r, const double *x, const double *c) {
  double t = kNoLimit;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    t = std::min(t, reachOf(x[j], r[j], zc->pre_xBoundKind[j], zc->pre_xLoBnds[j], zc->pre_xUpBnds[j]));
  }
  std::vector<double> rate(static_cast<size_t>(zc->pre_m), 0.0);
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) rate[zc->pre_jacIndexCons[k]] += zc->pre_jac[k] * r[zc->pre_jacIndexVars[k]];
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    t = std::min(t, reachOf(c[i], rate[i], zc->conType[i], zc->pre_cLoBnds[i], zc->pre_cUpBnds[i]));
  }
  return t;
}

}  // namespace

bool sqpStepRayPassesObjrange(ZV_context *zc, ActiveSetState &as) {
  if (zc->quadraticObjLinearCons == 0 || zc->resolvedHessopt != ZV_HESSOPT_EXACT || zc->pre_ncc > 0 ||
      as.currentFeasible == 0) {
    return false;
  }
  const int32_t n = zc->pre_n;
  const std::vector<double> r = rayOf(as.lpStep, n);
  if (r.empty()) return false;
  double slope = 0.0;
  for (int32_t j = 0; j < n; ++j) slope += as.gradient[j] * r[j];
  if (!(slope < 0.0)) return false;
  std::vector<double> hr(static_cast<size_t>(n), 0.0);
  sparseHessianTimesVector(zc, as.rows, n, presolvedHessian(zc), nullptr, r.data(), hr.data());
  double curvature = 0.0;
  for (int32_t j = 0; j < n; ++j) curvature += r[j] * hr[j];
  const double length = feasibleLength(zc, r, as.x, as.loop.cAccepted);
  // The least objective on the feasible part of the ray.
  const double t = curvature > 0.0 ? std::min(length, -slope / curvature) : length;
  if (t == kNoLimit) return true;
  // A negative curvature only lowers the objective further.
  const double f = unscaleObjective(zc, as.fCurrent + t * (slope + 0.5 * t * std::max(curvature, 0.0)));
  const double range = zc->options.objrange;
  return zc->objGoal == kMaximise ? f > range : f < -range;
}
