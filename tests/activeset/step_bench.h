// Runs test bodies on the active-set block of a real solve: the model is
// built through the exported calls, the solve enters the active-set slot,
// the set-up runs (with the exact Hessian evaluated at the start point) and
// then the body. Helpers set a working set and read the data densely.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "activeset/systems/active_set_systems.h"
#include "activeset/lp/working_set_jacobian.h"
#include "support/algorithm_slot.h"
#include "zorvan.h"
#include "zorvan_eval.h"

namespace steptest {

using V = std::vector<double>;
using Body = std::function<void(ZV_context *, ActiveSetState &)>;

// Solves with presolve and scaling off through the active-set slot; the body
// runs on the block activeSetInit leaves.
inline int runOnActiveSet(ZV_context *zc, const Body &body, int hessopt = ZV_HESSOPT_EXACT,
                          const std::vector<std::pair<int, int>> &extra = {}) {
  std::vector<std::pair<int, int>> settings{{ZV_PARAM_PRESOLVE, 0},
                                            {ZV_PARAM_OUTLEV, 0},
                                            {ZV_PARAM_SCALE, 0},
                                            {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG},
                                            {ZV_PARAM_HESSOPT, hessopt}};
  settings.insert(settings.end(), extra.begin(), extra.end());
  for (const auto &s : settings) EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  bool ran = false;
  zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&](ZV_context *c) {
    ASSERT_EQ(activeSetInit(c), 1);
    ActiveSetState &as = *c->activeSetState;
    if (hessopt == ZV_HESSOPT_EXACT) {
      ASSERT_EQ(evalActiveSetHessian(c, as, 0, EVALH, as.x, as.rows.rowMultipliers), 0);
    }
    ran = true;
    body(c, as);
  });
  const int code = ZV_solve(zc);
  EXPECT_TRUE(ran);
  return code;
}

// The working set: rows (0-based) and bounds (variable, mark -1/-2 lower,
// 1/2 upper); its Jacobian is built and the augmented system factored.
inline void setWorkingSet(ZV_context *zc, ActiveSetState &as, const std::vector<int32_t> &rows,
                          const std::vector<std::pair<int32_t, int32_t>> &bounds) {
  const int32_t n = zc->pre_n, nRows = as.rows.nRows;
  std::fill(as.wsRow, as.wsRow + nRows, 0);
  std::fill(as.wsVar, as.wsVar + n, 0);
  std::fill(as.rowViolationSign, as.rowViolationSign + nRows, 0);
  int32_t eq = 0, ineq = 0, pos = 0;
  for (int32_t r = 0; r < nRows; ++r) {
    if (std::find(rows.begin(), rows.end(), r) == rows.end()) continue;
    as.wsRow[r] = ++pos;
    (r < as.rows.nEq ? eq : ineq) += 1;
  }
  for (const auto &b : bounds) as.wsVar[b.first] = b.second;
  int64_t nnz = 0;
  buildWorkingSetJacobian(n, nRows, eq, ineq, &nnz, as.rows.rowJacNnz, as.wsVar, as.wsRow, as.rows.rowJacValues,
                          as.rows.rowJacRow, as.rows.rowJacCol, as.wsJacValues, as.wsJacRow, as.wsJacCol);
  buildAugSystem(zc, 0, n, eq + ineq + static_cast<int32_t>(bounds.size()), nnz, as.wsJacValues, as.wsJacRow,
                 as.wsJacCol);
  factorAugSystem(zc, 0);
}

// Dense rows of the working-set Jacobian (nActive x n).
inline std::vector<V> denseWorkingSet(const ZV_context *zc, const ActiveSetState &as) {
  std::vector<V> a(as.nActive, V(zc->pre_n, 0.0));
  for (int64_t e = 0; e < as.wsJacNnz; ++e) a[as.wsJacRow[e] - 1][as.wsJacCol[e] - 1] += as.wsJacValues[e];
  return a;
}

// Dense one-sided row Jacobian (nRows x n).
inline std::vector<V> denseRowJacobian(const ZV_context *zc, const ActiveSetState &as) {
  std::vector<V> a(as.rows.nRows, V(zc->pre_n, 0.0));
  for (int64_t e = 0; e < as.rows.rowJacNnz; ++e) {
    a[as.rows.rowJacRow[e] - 1][as.rows.rowJacCol[e] - 1] += as.rows.rowJacValues[e];
  }
  return a;
}

// H v through the method's product.
inline V hessianTimes(ZV_context *zc, ActiveSetState &as, const V &v) {
  V out(zc->pre_n, 0.0);
  EXPECT_EQ(hessianVectorProduct(zc, as, EVALHV, zc->pre_n, presolvedHessian(zc), as.x, as.rows.rowMultipliers,
                                 v.data(), out.data()),
            0);
  return out;
}

inline double dot(const V &a, const V &b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

inline V point(const double *p, int32_t n) { return V(p, p + n); }

}  // namespace steptest
