/*
 * Provides HS071's values, first derivatives and Lagrangian Hessian, and builds the model around
 * them. The evaluation functions are separate from the callbacks, so a replacement routine can
 * reuse the same formulas. The builder adds variables and rows before it sets their bounds, and
 * creates the callback before attaching derivatives to it. The sparsity patterns it registers must
 * keep the order in which the routines write their values.
 */
#include "support/hs071_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zorvan.h"

namespace zvtest {

void hs071Values(const double *x, double *obj, double *c) {
  *obj = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
  c[0] = x[0] * x[1] * x[2] * x[3];
  c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
}

void hs071Derivatives(const double *x, double *grad, double *jac) {
  grad[0] = x[3] * (2 * x[0] + x[1] + x[2]);
  grad[1] = x[0] * x[3];
  grad[2] = x[0] * x[3] + 1;
  grad[3] = x[0] * (x[0] + x[1] + x[2]);
  for (int j = 0; j < 4; ++j) {
    double p = 1.0;
    // Multiplying the other three variables, rather than dividing c0 by x[j], also works when x[j]
    // is zero. At (1, 5, 5, 1) the first row is 25, 5, 5, 25.
    for (int k = 0; k < 4; ++k) p *= k == j ? 1.0 : x[k];
    jac[j] = p;
    jac[4 + j] = 2 * x[j];
  }
}

namespace {

int hs071Fc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  hs071Values(rq->x, rs->obj, rs->c);
  return 0;
}

int hs071Ga(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  return 0;
}

// Upper triangle of sigma grad^2 f + lambda_0 grad^2 c_0 + lambda_1 grad^2 c_1
// by rows: (0,0) (0,1) (0,2) (0,3) (1,1) (1,2) (1,3) (2,2) (2,3) (3,3).
void hs071Hessian(const double *x, double s, double l0, double l1, double *h) {
  h[0] = s * 2 * x[3] + 2 * l1;
  h[1] = s * x[3] + l0 * x[2] * x[3];
  h[2] = s * x[3] + l0 * x[1] * x[3];
  h[3] = s * (2 * x[0] + x[1] + x[2]) + l0 * x[1] * x[2];
  // The objective and the product are linear in each of x1, x2 and x3, so those diagonal entries
  // come from the sphere row alone.
  h[4] = 2 * l1;
  h[5] = l0 * x[0] * x[3];
  h[6] = s * x[0] + l0 * x[0] * x[2];
  h[7] = 2 * l1;
  h[8] = s * x[0] + l0 * x[0] * x[1];
  h[9] = 2 * l1;
}

// These positions must match h[0] to h[9] one for one: they are both the registered pattern and
// the index map for the vector products.
constexpr int kHessRow[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3};
constexpr int kHessCol[] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};

}  // namespace

int hs071HessianCallback(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  double h[10];
  // For the two request types without the objective, sigma is not read and its weight is zero.
  const bool noF = rq->evalType == EVALH_NO_F || rq->evalType == EVALHV_NO_F;
  hs071Hessian(rq->x, noF ? 0.0 : *rq->sigma, rq->lambda[0], rq->lambda[1], h);
  if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
    for (int j = 0; j < 4; ++j) rs->hessVec[j] = 0.0;
    for (int k = 0; k < 10; ++k) {
      rs->hessVec[kHessRow[k]] += h[k] * rq->vec[kHessCol[k]];
      // Only one triangle is stored, so an off-diagonal entry also acts mirrored: entry (0,3) adds
      // h[3] * vec[3] to component 0 and h[3] * vec[0] to component 3. A diagonal entry must count
      // once.
      if (kHessRow[k] != kHessCol[k]) rs->hessVec[kHessCol[k]] += h[k] * rq->vec[kHessRow[k]];
    }
    return 0;
  }
  std::copy(h, h + 10, rs->hess);
  return 0;
}

// A failed ASSERT returns from this function only, so the caller goes on with a partly built model
// unless it checks for the failure.
void buildHs071Model(ZV_context *zc, bool names, bool leadingRow, bool hessian, ZV_eval_routine fc,
                     void *fcUserParams, ZV_eval_routine ga) {
  // Index of the product row: 0 normally, 1 behind the leading row; the sphere row follows it.
  const int first = leadingRow ? 1 : 0;
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>(4, 1.0).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>(4, 5.0).data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2 + first, nullptr), 0);
  if (leadingRow) {
    ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 10.0), 0);
    const int var = 0;
    const double coef = 1.0;
    // One entry in row 0. The bound x0 <= 5 already implies x0 <= 10, so the optimum does not
    // change.
    ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 1, 0, &var, &coef), 0);
  }
  ASSERT_EQ(ZV_set_con_lobnd(zc, first, 25.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, first + 1, 40.0), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{1, 5, 5, 1}.data()), 0);
  if (names) {
    const char *xn[] = {"a", "b", "c", "d"};
    std::vector<const char *> cn{"prod", "sphere"};
    if (leadingRow) cn.insert(cn.begin(), "cap");
    ASSERT_EQ(ZV_set_var_names_all(zc, xn), 0);
    ASSERT_EQ(ZV_set_con_names_all(zc, cn.data()), 0);
  }
  EvalCallback *cb = nullptr;
  const int cons[] = {first, first + 1};
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 2, cons, fc != nullptr ? fc : hs071Fc, &cb), 0);
  if (fcUserParams != nullptr) {
    ASSERT_EQ(ZV_set_cb_user_params(zc, cb, fcUserParams), 0);
  }
  const int gv[] = {0, 1, 2, 3}, jv[] = {0, 1, 2, 3, 0, 1, 2, 3};
  // Four entries of the product row, then four of the sphere row, as hs071Derivatives fills
  // jac[0..3] and jac[4..7].
  const int jc[] = {first, first, first, first, first + 1, first + 1, first + 1, first + 1};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 4, gv, 8, jc, jv, ga != nullptr ? ga : hs071Ga), 0);
  if (!hessian) return;
  ASSERT_FALSE(leadingRow);  // the Hessian reads the multipliers of rows 0 and 1
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 10, kHessRow, kHessCol, hs071HessianCallback), 0);
}

}  // namespace zvtest
