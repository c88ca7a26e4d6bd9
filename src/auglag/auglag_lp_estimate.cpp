// The LP multiplier estimate: for a fixed point, constraint and bound
// multipliers that bring the Lagrangian gradient closest to zero in the
// 1-norm (through elastic variables p, q), each multiplier charged with its
// distance to the side it belongs to and held to that side's sign. Solved on
// a cloned context; the clone's values are copied out whatever its result.
#include "auglag/auglag_lp_estimate.h"

#include <atomic>
#include <limits>

#include "context/alloc.h"
#include "context/clone.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

namespace {

constexpr int kNoClone = -1;
constexpr double kInf = std::numeric_limits<double>::max();

std::atomic<LpMultiplierEstimateRoutine> installed{nullptr};

// Releases the clone and the work arrays on every way out (also when an
// allocation throws).
struct EstimateScope {
  ZV_context *clone = nullptr;
  double *cost = nullptr, *lo = nullptr, *up = nullptr, *coef = nullptr, *values = nullptr;
  int32_t *rows = nullptr, *cols = nullptr, *index = nullptr;
  ~EstimateScope() {
    freeDoubles(&cost);
    freeDoubles(&lo);
    freeDoubles(&up);
    freeDoubles(&coef);
    freeDoubles(&values);
    freeInts(&rows);
    freeInts(&cols);
    freeInts(&index);
    if (clone != nullptr) ZV_free(&clone);
  }
};

// Cost and sign of a multiplier whose quantity v lies in [l, u]; upperWins
// says which side a two-sided one takes.
void sideRule(double v, double l, double u, double range, bool upperWins, double *cost, double *lo, double *up) {
  const bool hasLo = l > -range;
  const bool hasUp = u < range;
  const double dl = v - l;
  const double du = u - v;
  const bool upper = hasUp && (!hasLo || upperWins);
  if (upper) {
    *cost = du > 0.0 ? du : 0.0;
    *lo = 0.0;
    *up = kInf;
  } else if (hasLo) {
    *cost = dl > 0.0 ? -dl : 0.0;
    *lo = -kInf;
    *up = 0.0;
  } else {
    *cost = 0.0;
    *lo = 0.0;
    *up = 0.0;
  }
}

int builtinEstimate(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm, int maxit) {
  const int32_t n = zc->pre_n;
  const int32_t m = zc->pre_m;
  const double range = zc->options.bndrange;
  EstimateScope s;
  s.clone = cloneSolverInstance(zc, nullptr, nullptr, nullptr, CLONE_MULTIPLIER_LP);
  if (s.clone == nullptr) return kNoClone;
  const int32_t nv = m + 3 * n;
  const int64_t nnzJ = zc->pre_nnzJ;
  const int64_t nnz = nnzJ + 3 * static_cast<int64_t>(n);
  const uint64_t vars = static_cast<uint64_t>(nv > 0 ? nv : 1);
  const uint64_t entries = static_cast<uint64_t>(nnz > 0 ? nnz : 1);
  allocDoubles(zc, &s.cost, vars);
  allocDoubles(zc, &s.lo, vars);
  allocDoubles(zc, &s.up, vars);
  allocDoubles(zc, &s.values, vars);
  allocInts(zc, &s.index, vars);
  allocDoubles(zc, &s.coef, entries);
  allocInts(zc, &s.rows, entries);
  allocInts(zc, &s.cols, entries);
  for (int32_t i = 0; i < m; ++i) {
    if (zc->conType[i] == BOUND_EQUAL) {
      s.cost[i] = 0.0;
      s.lo[i] = -kInf;
      s.up[i] = kInf;
    } else {
      const double c = zc->pre_c[i], l = zc->pre_cLoBnds[i], u = zc->pre_cUpBnds[i];
      sideRule(c, l, u, range, u - c <= c - l, &s.cost[i], &s.lo[i], &s.up[i]);
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    const int32_t k = m + j;
    if (zc->pre_xBoundKind != nullptr && zc->pre_xBoundKind[j] == BOUND_EQUAL) {
      s.cost[k] = 0.0;
      s.lo[k] = -kInf;
      s.up[k] = kInf;
    } else {
      const double l = zc->pre_xLoBnds[j], u = zc->pre_xUpBnds[j];
      sideRule(x[j], l, u, range, u - x[j] < x[j] - l, &s.cost[k], &s.lo[k], &s.up[k]);
    }
    for (int32_t e = 1; e <= 2; ++e) {
      s.cost[k + e * n] = 1.0;
      s.lo[k + e * n] = 0.0;
      s.up[k + e * n] = kInf;
    }
  }
  for (int64_t k = 0; k < nnzJ; ++k) {
    s.rows[k] = zc->pre_jacIndexVars[k];
    s.cols[k] = zc->pre_jacIndexCons[k];
    s.coef[k] = zc->pre_jac[k];
  }
  const double signs[3] = {1.0, 1.0, -1.0};
  for (int32_t e = 0; e < 3; ++e) {
    for (int32_t j = 0; j < n; ++j) {
      const int64_t k = nnzJ + static_cast<int64_t>(e) * n + j;
      s.rows[k] = j;
      s.cols[k] = m + e * n + j;
      s.coef[k] = signs[e];
    }
  }
  ZV_context *lp = s.clone;
  ZV_add_vars(lp, nv, nullptr);
  ZV_add_cons(lp, n, nullptr);
  ZV_set_var_lobnds_all(lp, s.lo);
  ZV_set_var_upbnds_all(lp, s.up);
  for (int32_t k = 0; k < nv; ++k) s.index[k] = k;
  ZV_add_obj_linear_struct(lp, nv, s.index, s.cost);
  ZV_add_con_linear_struct(lp, nnz, s.rows, s.cols, s.coef);
  for (int32_t j = 0; j < n; ++j) s.values[j] = -zc->pre_objGrad[j];
  ZV_set_con_eqbnds_all(lp, s.values);
  ZV_set_int_param(lp, ZV_PARAM_LP_ALGORITHM, lpAlgorithm);
  ZV_set_int_param(lp, ZV_PARAM_MAXIT, maxit);
  ZV_set_int_param(lp, ZV_PARAM_OUTLEV, 0);
  ZV_set_int_param(lp, ZV_PARAM_OUTMODE, 0);
  const int rc = ZV_solve(lp);
  if (ZV_get_var_primal_values_all(lp, s.values) == 0) {
    for (int32_t k = 0; k < m + n; ++k) lambda[k] = s.values[k];
  }
  return rc;
}

}  // namespace

int lpMultiplierEstimate(ZV_context *zc, const double *x, double *lambda, int lpAlgorithm, int maxit) {
  if (LpMultiplierEstimateRoutine routine = installed.load()) return routine(zc, x, lambda, lpAlgorithm, maxit);
  return builtinEstimate(zc, x, lambda, lpAlgorithm, maxit);
}

LpMultiplierEstimateRoutine installLpMultiplierEstimate(LpMultiplierEstimateRoutine routine) {
  return installed.exchange(routine);
}
