/*
 * Builds small optimisation models in a caller's context through the ZV_ calls and, for the
 * builders that return a known model, hands back an optimum worked out beforehand for a test to
 * compare with. Variables are added first, then rows, then the coefficients that refer to them by
 * index; the indices count from 0, so the stated optima hold for a context that starts empty.
 * Nonlinear terms come in through evaluation callbacks, where the index arrays given at
 * registration fix the order in which the gradient and Hessian routines must fill their result
 * arrays. The calls are checked with googletest macros, so a non-zero return marks the running
 * test as failed.
 */
#include "support/model_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "context/model_finalize.h"
#include "support/hs071_model.h"
#include "zorvan.h"

namespace zvtest {

void finalizeAsSolve(ZV_context *zc) {
  finalizeModelStore(zc);
  // Written after finalising, so this value stands whatever finalizeModelStore leaves in the
  // field.
  zc->modelChangeLevel = -1;
}

namespace {

// A Hessian whose entries are those of the first two variables, (0, 0),
// (0, 1), (1, 1): the entries, or their product with the request's vector
// (n entries).
int writeHessianOfFirstTwo(const EvalRequest *rq, EvalResult *rs, const double h[3], int n) {
  // A product request wants H v, not the entries. The matrix is symmetric, so the single
  // off-diagonal h[1] serves both rows: h = (2, 0, 2) with v = (3, 1) gives (6, 2).
  if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
    // Variables past the first two have no curvature here, but their product entries still need a
    // value. n must therefore be the model's full variable count, and at least 2.
    for (int j = 0; j < n; ++j) rs->hessVec[j] = 0.0;
    rs->hessVec[0] = h[0] * rq->vec[0] + h[1] * rq->vec[1];
    rs->hessVec[1] = h[1] * rq->vec[0] + h[2] * rq->vec[1];
    return 0;
  }
  // The order (0, 0), (0, 1), (1, 1) has to match the index arrays {0, 0, 1} and {0, 1, 1} that
  // the callers register with ZV_set_cb_hess.
  for (int k = 0; k < 3; ++k) rs->hess[k] = h[k];
  return 0;
}

int rosenbrockFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  *rs->obj = 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
  return 0;
}

// Both entries share the residual x1 - x0^2; at the optimum (1, 1) it is 0 and so is 1 - x0, which
// makes the gradient vanish.
int rosenbrockGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  rs->objGrad[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
  rs->objGrad[1] = 200 * (x[1] - x[0] * x[0]);
  return 0;
}

// Second derivatives scaled by the objective factor sigma. With no constraints there are no
// multipliers to add; at (1, 1) with sigma = 1 the entries are 802, -400 and 200.
int rosenbrockH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  // The NO_F request types ask for the Hessian without the objective, so sigma is not read for
  // them and the whole result becomes 0.
  const double s = rq->evalType == EVALH_NO_F || rq->evalType == EVALHV_NO_F ? 0.0 : *rq->sigma;
  const double h[3] = {s * (1200 * x[0] * x[0] - 400 * x[1] + 2), -400 * s * x[0], 200 * s};
  return writeHessianOfFirstTwo(rq, rs, h, 2);
}

}  // namespace

// Both rows are tight at the optimum: 1.6 + 2 * 1.2 = 4 and 3 * 1.6 + 1.2 = 6. The multipliers
// cancel the gradient: -1 + 0.4 * 1 + 0.2 * 3 = 0 and -1 + 0.4 * 2 + 0.2 * 1 = 0.
KnownModel buildSmallLp(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  // The temporary vector lives until the end of the full expression, so its data pointer is valid
  // for this call only. The same holds for the other inline vectors in these builders.
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{0.0, 0.0}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>{4.0, 6.0}.data()), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>{-1.0, -1.0}.data()), 0);
  // Four triplets (row, variable, coefficient), listed row by row: entry 1 puts 2 x1 into row 0,
  // entry 2 puts 3 x0 into row 1.
  EXPECT_EQ(ZV_add_con_linear_struct(zc, 4, std::vector<int>{0, 0, 1, 1}.data(), std::vector<int>{0, 1, 0, 1}.data(),
                                     std::vector<double>{1.0, 2.0, 3.0, 1.0}.data()),
            0);
  return {{1.6, 1.2}, -2.8, {0.4, 0.2}};
}

KnownModel buildSmallQp(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
  const std::vector<int> vars{0, 1};
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, vars.data(), std::vector<double>{-2.0, -4.0}.data()), 0);
  // Quadratic coefficients multiply the product directly, without a factor 1/2: x0^2 + x1^2 is
  // given as 1 and 1. At (0.5, 1.5) this gives 2.5 - 1 - 6 = -4.5.
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 2, vars.data(), vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  return {{0.5, 1.5}, -4.5, {1.0}};
}

KnownModel buildHs035(ZV_context *zc) {
  using V = std::vector<double>;
  using I = std::vector<int>;
  EXPECT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, V{0.0, 0.0, 0.0}.data()), 0);
  EXPECT_EQ(ZV_add_obj_constant(zc, 9.0), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 3, I{0, 1, 2}.data(), V{-8.0, -6.0, -4.0}.data()), 0);
  // The three squares come first, then the cross terms x0 x1 and x0 x2. Each cross term is given
  // once with its full coefficient 2; a mirrored (1, 0) entry would count it twice.
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 5, I{0, 1, 2, 0, 0}.data(), I{0, 1, 2, 1, 2}.data(),
                                        V{2.0, 2.0, 1.0, 2.0, 2.0}.data()),
            0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 3.0), 0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 3, 0, I{0, 1, 2}.data(), V{1.0, 1.0, 2.0}.data()), 0);
  return {{4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0}, 1.0 / 9.0, {2.0 / 9.0}};
}

KnownModel buildCircleQcqp(ZV_context *zc) {
  const std::vector<int> vars{0, 1};
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  EXPECT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, 0, vars.data(), vars.data(), std::vector<double>{1.0, 1.0}.data()),
            0);
  // With both coordinates at -h the row is tight, since 2 h^2 = 1, and the multiplier follows from
  // 1 + lambda * 2 * (-h) = 0, so lambda = 1 / (2h) = h.
  const double h = std::sqrt(0.5);
  return {{-h, -h}, -std::sqrt(2.0), {h}};
}

KnownModel buildBilinearQp(ZV_context *zc) {
  const std::vector<int> vars{0, 1};
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{-1.0, -1.0}.data()), 0);
  EXPECT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>{1.0, 1.0}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 1, &vars[0], &vars[1], std::vector<double>{1.0}.data()), 0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  // The row is slack here (1 - 1 = 0 < 1), hence the multiplier 0; the bounds alone hold the
  // point.
  return {{1.0, -1.0}, -1.0, {0.0}};
}

KnownModel buildSmallLeastSquares(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_add_rsds(zc, 2, nullptr), 0);
  const std::vector<int> rsds{0, 1}, vars{0, 1};
  // Each residual is a linear part plus a constant, x0 - 1 and x1 - 2, so both reach 0 at (1, 2).
  // There are no constraints, which is why lambda is returned empty.
  EXPECT_EQ(ZV_add_rsd_linear_struct(zc, 2, rsds.data(), vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  EXPECT_EQ(ZV_add_rsd_constants_all(zc, std::vector<double>{-1.0, -2.0}.data()), 0);
  return {{1.0, 2.0}, 0.0, {}};
}

// ASSERT_EQ leaves the function at the first failed call, which googletest allows only in
// functions returning void. The builders that return a model use EXPECT_EQ instead and carry on
// after a failure.
void buildUnitNormConstraint(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  const int coords[] = {0, 1}, vars[] = {0, 1};
  const double coefs[] = {1.0, 1.0}, constants[] = {0.0, 0.0};
  ASSERT_EQ(ZV_add_con_L2norm(zc, 0, 2, 2, coords, vars, coefs, constants), 0);
}

// The point (3, 4) exceeds x0 + x1 = 1 by 6, so the projection takes 3 off each coordinate and
// lands on (0, 1). The distance is sqrt(9 + 9) = 3 sqrt 2, which is also the value of t, variable
// 2.
KnownModel buildNormConeSocp(ZV_context *zc) {
  const KnownModel known{{0.0, 1.0, 3.0 * std::sqrt(2.0)}, 3.0 * std::sqrt(2.0), {}};
  EXPECT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  EXPECT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 0.0), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 1, 1.0), 0);
  const int coords[] = {0, 1}, vars[] = {0, 1};
  const double coefs[] = {1.0, 1.0}, constants[] = {-3.0, -4.0};
  EXPECT_EQ(ZV_add_con_L2norm(zc, 0, 2, 2, coords, vars, coefs, constants), 0);
  // Moves t to the left side of row 0, so that the norm minus t is held at or below the bound 0.
  EXPECT_EQ(ZV_add_con_linear_term(zc, 0, 2, -1.0), 0);
  // The arrays of the norm term serve again as the row x0 + x1; changing them for one use changes
  // the other.
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 2, 1, vars, coefs), 0);
  EXPECT_EQ(ZV_add_obj_linear_term(zc, 2, 1.0), 0);
  return known;
}

namespace {


int hs071ValuesCb(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  hs071Values(rq->x, rs->obj, rs->c);
  return 0;
}

// jac must be filled in the order registered in buildHs071: the four entries of row 0, then the
// four of row 1.
int hs071GradCb(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  return 0;
}

}  // namespace

KnownModel buildHs071(ZV_context *zc) {
  using V = std::vector<double>;
  using I = std::vector<int>;
  EXPECT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  // Parentheses make four copies of 1.0; braces would make the two-entry vector {4, 1}.
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, V(4, 1.0).data()), 0);
  EXPECT_EQ(ZV_set_var_upbnds_all(zc, V(4, 5.0).data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnd(zc, 0, 25.0), 0);
  EXPECT_EQ(ZV_set_con_eqbnd(zc, 1, 40.0), 0);
  // The start meets the product row exactly (1 * 5 * 5 * 1 = 25) but not the equality, where the
  // squares sum to 52 instead of 40.
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc, V{1, 5, 5, 1}.data()), 0);
  EvalCallback *cb = nullptr;
  EXPECT_EQ(ZV_add_eval_callback(zc, 1, 2, I{0, 1}.data(), hs071ValuesCb, &cb), 0);
  // All four gradient entries and a dense 2 x 4 Jacobian, row by row, are declared.
  EXPECT_EQ(ZV_set_cb_grad(zc, cb, 4, I{0, 1, 2, 3}.data(), 8, I{0, 0, 0, 0, 1, 1, 1, 1}.data(),
                           I{0, 1, 2, 3, 0, 1, 2, 3}.data(), hs071GradCb),
            0);
  // The upper triangle of a 4 x 4 matrix has 10 entries, given row by row; the Hessian routine has
  // to fill its result in this order.
  EXPECT_EQ(ZV_set_cb_hess(zc, cb, 10, I{0, 0, 0, 0, 1, 1, 1, 2, 2, 3}.data(), I{0, 1, 2, 3, 1, 2, 3, 2, 3, 3}.data(),
                           hs071HessianCallback),
            0);
  return {{1.0, 4.7429996, 3.8211499, 1.3794083}, 17.0140173, {}};
}

// The square is expanded to 1 - 2 x0 + x0^2, and the row is split into the linear part 10 x1 and
// the quadratic part -10 x0^2. The start (-1.2, 1) is infeasible: 10 - 14.4 = -4.4.
KnownModel buildHs006(ZV_context *zc) {
  using V = std::vector<double>;
  using I = std::vector<int>;
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_add_obj_constant(zc, 1.0), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 1, I{0}.data(), V{-2.0}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{0}.data(), I{0}.data(), V{1.0}.data()), 0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_eqbnd(zc, 0, 0.0), 0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 1, 0, I{1}.data(), V{10.0}.data()), 0);
  EXPECT_EQ(ZV_add_con_quadratic_struct_one(zc, 1, 0, I{0}.data(), I{0}.data(), V{-10.0}.data()), 0);
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc, V{-1.2, 1.0}.data()), 0);
  return {{1.0, 1.0}, 0.0, {}};
}

KnownModel buildRosenbrock(ZV_context *zc, double x0, double x1) {
  using I = std::vector<int>;
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{x0, x1}.data()), 0);
  EvalCallback *cb = nullptr;
  // The callback covers the objective and no constraints, so the constraint list is null and the
  // Jacobian declared next is empty.
  EXPECT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, rosenbrockFc, &cb), 0);
  EXPECT_EQ(ZV_set_cb_grad(zc, cb, 2, I{0, 1}.data(), 0, nullptr, nullptr, rosenbrockGa), 0);
  EXPECT_EQ(ZV_set_cb_hess(zc, cb, 3, I{0, 0, 1}.data(), I{0, 1, 1}.data(), rosenbrockH), 0);
  return {{1.0, 1.0}, 0.0, {}};
}

// The number of variables comes from lo. The later calls receive bare pointers without a length,
// so up, and x0 when given, must hold as many entries as lo.
void variables(ZV_context *zc, const std::vector<double> &lo, const std::vector<double> &up,
               const std::vector<double> &x0) {
  EXPECT_EQ(ZV_add_vars(zc, static_cast<int>(lo.size()), nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, lo.data()), 0);
  EXPECT_EQ(ZV_set_var_upbnds_all(zc, up.data()), 0);
  // An empty x0 means that no start point is set at all, rather than a start at zero.
  if (!x0.empty()) {
    EXPECT_EQ(ZV_set_var_primal_init_values_all(zc, x0.data()), 0);
  }
}

// The entry count comes from vars, so coefs needs the same length. The constraint has to be added
// before this is called.
void linearRow(ZV_context *zc, int con, const std::vector<int> &vars, const std::vector<double> &coefs) {
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, static_cast<int64_t>(vars.size()), con, vars.data(), coefs.data()), 0);
}

KnownModel buildProbeLp(ZV_context *zc) {
  // Equal bounds fix x2 at 1, and the other two must then supply 3. x0 is the cheaper one, so f =
  // 3 + 3 * 1 = 6. The start (1, 1, 1) sums to 3 and violates the row.
  variables(zc, {0, 0, 1}, {10, 10, 1}, {1, 1, 1});
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(), std::vector<double>{1, 2, 3}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnd(zc, 0, 4.0), 0);
  linearRow(zc, 0, {0, 1, 2}, {1, 1, 1});
  // The multiplier is negative because the lower side is active: for x0, 1 + lambda * 1 = 0.
  return {{3.0, 0.0, 1.0}, 6.0, {-1.0}};
}

namespace {

// Two integer variables in [0, 5], the objective max c . x and the
// constraints' linear rows (upper sides only).
void buildTwoIntegerMax(ZV_context *zc, const std::vector<double> &objective, const std::vector<double> &upper,
                        const std::vector<std::vector<double>> &rows) {
  variables(zc, {0.0, 0.0}, {5.0, 5.0}, {});
  const std::vector<int> types{ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER};
  EXPECT_EQ(ZV_set_var_types_all(zc, types.data()), 0);
  // Goal 1 selects maximisation; the builders that minimise leave the goal unset.
  EXPECT_EQ(ZV_set_obj_goal(zc, 1), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), objective.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, static_cast<int>(rows.size()), nullptr), 0);
  // One upper side is read per row, so upper and rows need equal length, and each row needs two
  // coefficients.
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, upper.data()), 0);
  for (size_t i = 0; i < rows.size(); ++i) linearRow(zc, static_cast<int>(i), {0, 1}, rows[i]);
}

}  // namespace

// The row allows x0 + x1 <= 1.5, which integers can use only up to 1. The relaxed point is left
// empty because a whole face attains 1.5.
KnownMipModel buildF4(ZV_context *zc) {
  buildTwoIntegerMax(zc, {1.0, 1.0}, {3.0}, {{2.0, 2.0}});
  return {{{1.0, 0.0}, 1.0, {}}, 1.5, {}};
}

KnownMipModel buildF4c(ZV_context *zc) {
  buildTwoIntegerMax(zc, {1.1, 1.0}, {3.0, 1.0}, {{2.0, 2.0}, {2.0, -2.0}});
  // The constant belongs to the row's left side, so row 0 becomes 2 x0 + 2 x1 <= 4 and (1, 1) is
  // feasible. Without it the limit would stay at a sum of 1.5. The relaxed vertex solves x0 + x1 =
  // 2 and x0 - x1 = 0.5.
  EXPECT_EQ(ZV_add_con_constant(zc, 0, -1.0), 0);
  return {{{1.0, 1.0}, 2.1, {}}, 2.125, {1.25, 0.75}};
}

namespace {

// Binary variables, the objective max profits . x and one row weights . x <= capacity.
void buildBinaryKnapsack(ZV_context *zc, const std::vector<double> &profits, const std::vector<double> &weights,
                         double capacity) {
  // The profits set the number of variables; weights must have the same length.
  const int n = static_cast<int>(profits.size());
  variables(zc, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0), {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>(n, ZVL_VARTYPE_BINARY).data()), 0);
  EXPECT_EQ(ZV_set_obj_goal(zc, 1), 0);
  std::vector<int> all(n);
  for (int j = 0; j < n; ++j) all[j] = j;
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, n, all.data(), profits.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, capacity), 0);
  linearRow(zc, 0, all, weights);
}

}  // namespace

// By profit per weight the relaxation takes x0 and x2 whole (weight 7), then 3/6 of x1: 10 + 7 +
// 6.5 = 23.5. The integer optimum fills the capacity differently, 4 + 6 = 10, for 23.
KnownMipModel buildBinaryKnapsack23(ZV_context *zc) {
  buildBinaryKnapsack(zc, {10, 13, 7, 8}, {4, 6, 3, 5}, 10.0);
  return {{{1, 1, 0, 0}, 23.0, {}}, 23.5, {1, 0.5, 1, 0}};
}

// The relaxation takes x0 and x1 (weight 12), then 2/4 of x2: 8 + 11 + 3 = 22. The integer optimum
// leaves out x0, the item with the best ratio, and fills 7 + 4 + 3 = 14.
KnownMipModel buildBinaryKnapsack21(ZV_context *zc) {
  buildBinaryKnapsack(zc, {8, 11, 6, 4}, {5, 7, 4, 3}, 14.0);
  return {{{0, 1, 1, 1}, 21.0, {}}, 22.0, {1, 1, 0.5, 0}};
}

namespace {

// min (x0 - a)^2 + (x1 - b)^2  s.t.  x0 + x1 <= 3.5,  x in [0, 5] of those types.
void nearestPointBelowLine(ZV_context *zc, double a, double b, int type0, int type1) {
  variables(zc, {0.0, 0.0}, {5.0, 5.0}, {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>{type0, type1}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<int>{0, 1}.data(),
                                        std::vector<double>{1.0, 1.0}.data()),
            0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>{-2 * a, -2 * b}.data()),
            0);
  // The constant completes the squares, so the objective value is the squared distance itself. For
  // (2.6, 1.4) the linear terms are -5.2 and -2.8 and the constant is 8.72.
  EXPECT_EQ(ZV_add_obj_constant(zc, a * a + b * b), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 3.5), 0);
  linearRow(zc, 0, {0, 1}, {1.0, 1.0});
}

}  // namespace

KnownMipModel buildMiqp052(ZV_context *zc) {
  nearestPointBelowLine(zc, 2.6, 1.4, ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER);
  return {{{2.0, 1.0}, 0.52, {}}, 0.125, {2.35, 1.15}};
}

KnownMipModel buildP11(ZV_context *zc, bool continuous_x1) {
  nearestPointBelowLine(zc, 2.4, 1.7, ZVL_VARTYPE_INTEGER,
                        continuous_x1 ? ZVL_VARTYPE_CONTINUOUS : ZVL_VARTYPE_INTEGER);
  // With x0 = 2 the row leaves x1 <= 1.5, so a continuous x1 stops there: 0.16 + 0.04 = 0.2. The
  // relaxation ignores the types and is the same in both cases.
  if (continuous_x1) return {{{2.0, 1.5}, 0.2, {}}, 0.18, {2.1, 1.4}};
  return {{{2.0, 1.0}, 0.65, {}}, 0.18, {2.1, 1.4}};
}

// The returned relaxations belong to rhs 1.5 and 2.5; another value needs its own numbers.
KnownMipModel buildBinaryNearestAboveLine(ZV_context *zc, double rhs) {
  variables(zc, {0.0, 0.0}, {1.0, 1.0}, {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>{ZVL_VARTYPE_BINARY, ZVL_VARTYPE_BINARY}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<int>{0, 1}.data(),
                                        std::vector<double>{1.0, 1.0}.data()),
            0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>{-0.2, -1.8}.data()),
            0);
  EXPECT_EQ(ZV_add_obj_constant(zc, 0.82), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnd(zc, 0, rhs), 0);
  linearRow(zc, 0, {0, 1}, {2.0, 1.0});
  // For 2.5 the projection would push x1 above 1, so x1 stays at its bound and the row gives x0 =
  // 0.75: 0.4225 + 0.01 = 0.4325.
  if (rhs > 2.0) return {{{1.0, 1.0}, 0.82, {}}, 0.4325, {0.75, 1.0}};
  // For 1.5 the target (0.1, 0.9) gives 1.1, short by 0.4. Moving 0.4 / 5 = 0.08 along (2, 1)
  // reaches (0.26, 0.98).
  return {{{1.0, 1.0}, 0.82, {}}, 0.032, {0.26, 0.98}};
}

namespace {

// The logarithms of the convex MINLP: A = ln(x2 + 1), B = ln(t), t = x1 - x2 + 1.
using MinlpFailure = bool (*)(const double *x);
constexpr int kCannotEvaluate = -502;  // the routine's answer where it cannot evaluate

bool minlpLogs(const double *x, void *user, double *a, double *b, double *t) {
  // The user pointer carries a function pointer and must be cast back to the very type it was
  // stored from in buildConvexMinlp6009759. Null means that no test switch is set.
  const auto fails = reinterpret_cast<MinlpFailure>(user);
  if (fails != nullptr && fails(x)) return false;
  *t = x[0] - x[1] + 1.0;
  // Written as negated comparisons so that a NaN argument is refused too. The bounds alone do not
  // keep t positive: x1 = 0, x2 = 2 gives t = -1.
  if (!(*t > 0.0) || !(x[1] + 1.0 > 0.0)) return false;
  *a = std::log(x[1] + 1.0);
  *b = std::log(*t);
  return true;
}

// The routines with the objective's terms (WithF) or for the constraints
// alone, whose request arrays hold no objective entries.
template <bool WithF>
int minlpFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  double a = 0, b = 0, t = 0;
  if (!minlpLogs(rq->x, user, &a, &b, &t)) return kCannotEvaluate;
  // Only the nonlinear part is returned; the linear objective and row terms are stored in the
  // model itself and must not be repeated here.
  if (WithF && rs->obj != nullptr) *rs->obj = -18.0 * a - 19.2 * b;
  rs->c[0] = 0.8 * a + 0.96 * b;
  rs->c[1] = a + 1.2 * b;
  return 0;
}

// Gradient over (x1, x2); Jacobian (c0, x1), (c0, x2), (c1, x1), (c1, x2).
template <bool WithF>
int minlpGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  double a = 0, b = 0, t = 0;
  if (!minlpLogs(rq->x, user, &a, &b, &t)) return kCannotEvaluate;
  // t rises with x1 and falls with x2, so the b terms change sign between the two columns. At (0,
  // 0) both factors are 1 and the Jacobian is 0.96, -0.16, 1.2, -0.2.
  const double da = 1.0 / (rq->x[1] + 1.0), db = 1.0 / t;
  if (WithF && rs->objGrad != nullptr) {
    rs->objGrad[0] = -19.2 * db;
    rs->objGrad[1] = -18.0 * da + 19.2 * db;
  }
  rs->jac[0] = 0.96 * db;
  rs->jac[1] = 0.8 * da - 0.96 * db;
  rs->jac[2] = 1.2 * db;
  rs->jac[3] = da - 1.2 * db;
  return 0;
}

// Upper triangle (x1, x1), (x1, x2), (x2, x2).
template <bool WithF>
int minlpH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  double a = 0, b = 0, t = 0;
  if (!minlpLogs(rq->x, user, &a, &b, &t)) return kCannotEvaluate;
  // Sigma is read only when the routine has an objective, the request includes it and the pointer
  // is set.
  const bool noF = !WithF || rq->evalType == EVALH_NO_F || rq->evalType == EVALHV_NO_F || rq->sigma == nullptr;
  const double s = noF ? 0.0 : *rq->sigma, l0 = rq->lambda[0], l1 = rq->lambda[1];
  // The objective and both rows are combinations of the same two logarithms, so their weighted sum
  // needs just one total weight for each: wa for a and wb for b.
  const double wa = -18.0 * s + 0.8 * l0 + l1, wb = -19.2 * s + 0.96 * l0 + 1.2 * l1;
  const double qa = -1.0 / ((rq->x[1] + 1.0) * (rq->x[1] + 1.0)), qb = -1.0 / (t * t);
  // The b part contributes wb * qb times (1, -1; -1, 1), the a part touches (x2, x2) alone. At (0,
  // 0) with sigma = 1 and zero multipliers this gives 19.2, -19.2, 37.2.
  const double h[3] = {wb * qb, -wb * qb, wa * qa + wb * qb};
  // The model has six variables, so a product request has six entries to fill.
  return writeHessianOfFirstTwo(rq, rs, h, 6);
}

}  // namespace

// At the optimum x2 = 0 and ln(x1 + 1) = ln 2.300976 = 0.8333, so row 0 is tight: 0.96 * 0.8333 =
// 0.8. The objective is 13.00976 - 7 + 6 - 16 + 10 = 6.00976.
KnownMipModel buildConvexMinlp6009759(ZV_context *zc, bool withObjective, bool (*fails)(const double *x)) {
  variables(zc, {0, 0, 0, 0, 0, 0}, {2, 2, 1, 1, 1, 1}, {});
  const int b = ZVL_VARTYPE_BINARY, c = ZVL_VARTYPE_CONTINUOUS;
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>{c, c, c, b, b, b}.data()), 0);
  if (withObjective) {
    // Variable 1 (x2) is absent because it enters the objective through the logarithms only.
    EXPECT_EQ(ZV_add_obj_linear_struct(zc, 5, std::vector<int>{0, 2, 3, 4, 5}.data(),
                                       std::vector<double>{10, -7, 5, 6, 8}.data()),
              0);
    EXPECT_EQ(ZV_add_obj_constant(zc, 10.0), 0);
  }
  EXPECT_EQ(ZV_add_cons(zc, 6, nullptr), 0);
  // An entry of magnitude 1e20 stands for a side without a bound, so rows 0 and 1 are bounded
  // below only and rows 2 to 5 above only.
  EXPECT_EQ(ZV_set_con_lobnds_all(zc, std::vector<double>{0, -2, -1e20, -1e20, -1e20, -1e20}.data()), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>{1e20, 1e20, 0, 0, 0, 1}.data()), 0);
  // Rows 0 and 1 receive just their linear parts here; the callback registered for these two rows
  // adds the logarithms.
  linearRow(zc, 0, {2}, {-0.8});
  linearRow(zc, 1, {2, 5}, {-1.0, -2.0});
  linearRow(zc, 2, {1, 0}, {1.0, -1.0});
  linearRow(zc, 3, {1, 3}, {1.0, -2.0});
  linearRow(zc, 4, {0, 1, 4}, {1.0, -1.0, -2.0});
  linearRow(zc, 5, {3, 4}, {1.0, 1.0});
  EvalCallback *cb = nullptr;
  const int cons[] = {0, 1};
  EXPECT_EQ(ZV_add_eval_callback(zc, withObjective ? 1 : 0, 2, cons, withObjective ? minlpFc<true> : minlpFc<false>, &cb),
            0);
  if (fails != nullptr) {
    EXPECT_EQ(ZV_set_cb_user_params(zc, cb, reinterpret_cast<void *>(fails)), 0);
  }
  const int gv[] = {0, 1}, jc[] = {0, 0, 1, 1}, jv[] = {0, 1, 0, 1};
  // Without the objective no gradient entries are declared, and the matching template instance
  // leaves objGrad untouched.
  EXPECT_EQ(ZV_set_cb_grad(zc, cb, withObjective ? 2 : 0, gv, 4, jc, jv, withObjective ? minlpGa<true> : minlpGa<false>),
            0);
  const int h1[] = {0, 0, 1}, h2[] = {0, 1, 1};
  EXPECT_EQ(ZV_set_cb_hess(zc, cb, 3, h1, h2, withObjective ? minlpH<true> : minlpH<false>), 0);
  return {{{1.300976, 0, 1, 0, 1, 0}, 6.009759, {}}, 0.0, {}};
}

namespace {

// userParams non-null: the objective cannot be evaluated anywhere.
int miqpFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *userParams) {
  // Only the pointer's presence counts, not what it points to. The gradient and Hessian routines
  // do not look at it, so just the function value fails.
  if (userParams != nullptr) return kCannotEvaluate;
  const double x = rq->x[0], y = rq->x[1];
  *rs->obj = x * x - 4.8 * x + y * y - 2.6 * y + 7.45;
  return 0;
}

int miqpGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  rs->objGrad[0] = 2.0 * rq->x[0] - 4.8;
  rs->objGrad[1] = 2.0 * rq->x[1] - 2.6;
  return 0;
}

int miqpH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const bool noF = rq->evalType == EVALH_NO_F || rq->evalType == EVALHV_NO_F || rq->sigma == nullptr;
  const double s = noF ? 0.0 : *rq->sigma;
  const double h[3] = {2.0 * s, 0.0, 2.0 * s};
  return writeHessianOfFirstTwo(rq, rs, h, 2);
}

// Two integers in [0, 5] with x + y <= rowUp and the objective of one
// evaluation callback (fc, ga, Hessian 2 I), marked convex.
EvalCallback *twoIntegerCallbackQuadratic(ZV_context *zc, double rowUp, ZV_eval_routine fc, ZV_eval_routine ga) {
  variables(zc, {0.0, 0.0}, {5.0, 5.0}, {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>{ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, rowUp), 0);
  linearRow(zc, 0, {0, 1}, {1.0, 1.0});
  // Property 1 declares the callback objective convex; the maximised knapsack further down
  // declares 2 for concave.
  EXPECT_EQ(ZV_set_obj_property(zc, 1), 0);
  EvalCallback *cb = nullptr;
  EXPECT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, fc, &cb), 0);
  const int gv[] = {0, 1}, h1[] = {0, 0, 1}, h2[] = {0, 1, 1};
  EXPECT_EQ(ZV_set_cb_grad(zc, cb, 2, gv, 0, nullptr, nullptr, ga), 0);
  EXPECT_EQ(ZV_set_cb_hess(zc, cb, 3, h1, h2, miqpH), 0);
  // Returned so that the caller can still attach user parameters to the callback.
  return cb;
}

}  // namespace

// The objective is (x - 2.4)^2 + (y - 1.3)^2. The target exceeds the row by 0.7, so the relaxation
// takes 0.35 off each coordinate: 2 * 0.1225 = 0.245. The point (2, 1) gives 0.16 + 0.09 = 0.25.
KnownMipModel buildCallbackMiqp(ZV_context *zc, bool failing) {
  EvalCallback *cb = twoIntegerCallbackQuadratic(zc, 3.0, miqpFc, miqpGa);
  // Static because the callback receives this address when the model is evaluated, after the
  // builder has returned; a plain local would be gone by then.
  static int failFlag = 1;
  if (failing) {
    EXPECT_EQ(ZV_set_cb_user_params(zc, cb, &failFlag), 0);
  }
  return {{{2.0, 1.0}, 0.25, {}}, 0.245, {2.05, 0.95}};
}

namespace {

int centredFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double x = rq->x[0] - 2.0, y = rq->x[1] - 1.0;
  *rs->obj = x * x + y * y;
  return 0;
}

int centredGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  rs->objGrad[0] = 2.0 * (rq->x[0] - 2.0);
  rs->objGrad[1] = 2.0 * (rq->x[1] - 1.0);
  return 0;
}

}  // namespace

// The unconstrained minimiser (2, 1) is integral and sums to 3, below the row's 4, so relaxation
// and optimum coincide.
KnownMipModel buildCallbackCentredMiqp(ZV_context *zc) {
  twoIntegerCallbackQuadratic(zc, 4.0, centredFc, centredGa);
  return {{{2.0, 1.0}, 0.0, {}}, 0.0, {2.0, 1.0}};
}

namespace {

constexpr double kKnapsackValues[3] = {5.0, 4.0, 3.0};

int knapsackFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  *rs->obj = kKnapsackValues[0] * rq->x[0] + kKnapsackValues[1] * rq->x[1] + kKnapsackValues[2] * rq->x[2];
  return 0;
}

int knapsackGa(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *rs, void *) {
  std::copy(kKnapsackValues, kKnapsackValues + 3, rs->objGrad);
  return 0;
}

// The objective is linear, but three Hessian entries are declared, so they must still be written,
// as zeros. A product request has three entries, one per variable.
int knapsackH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double h[3] = {0.0, 0.0, 0.0};
  return writeHessianOfFirstTwo(rq, rs, h, 3);
}

}  // namespace

// The relaxation takes c and a whole (weight 3), then 2/3 of b: 3 + 5 + 8/3 = 32/3. The best
// integer choice is a and b, with weight 5 and value 9.
KnownMipModel buildCallbackKnapsack(ZV_context *zc) {
  variables(zc, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>(3, ZVL_VARTYPE_BINARY).data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 5.0), 0);
  linearRow(zc, 0, {0, 1, 2}, {2.0, 3.0, 1.0});
  EXPECT_EQ(ZV_set_obj_goal(zc, 1), 0);
  EXPECT_EQ(ZV_set_obj_property(zc, 2), 0);
  EvalCallback *cb = nullptr;
  EXPECT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, knapsackFc, &cb), 0);
  const int gv[] = {0, 1, 2}, h1[] = {0, 0, 1}, h2[] = {0, 1, 1};
  EXPECT_EQ(ZV_set_cb_grad(zc, cb, 3, gv, 0, nullptr, nullptr, knapsackGa), 0);
  EXPECT_EQ(ZV_set_cb_hess(zc, cb, 3, h1, h2, knapsackH), 0);
  return {{{1.0, 1.0, 0.0}, 9.0, {}}, 32.0 / 3.0, {1.0, 2.0 / 3.0, 1.0}};
}

KnownMipModel buildCycleCover5(ZV_context *zc) {
  constexpr int n = 5;
  variables(zc, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0), {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>(n, ZVL_VARTYPE_BINARY).data()), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, n, std::vector<int>{0, 1, 2, 3, 4}.data(), std::vector<double>(n, 1.0).data()),
            0);
  EXPECT_EQ(ZV_add_cons(zc, n, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnds_all(zc, std::vector<double>(n, 1.0).data()), 0);
  // The modulus closes the cycle: row 4 joins variables 4 and 0. Adding all rows gives 2 * sum >=
  // 5, hence 2.5 relaxed and 3 for integers.
  for (int i = 0; i < n; ++i) linearRow(zc, i, {i, (i + 1) % n}, {1.0, 1.0});
  return {{{1, 0, 1, 0, 1}, 3.0, {}}, 2.5, std::vector<double>(n, 0.5)};
}

// Both rows are tight at the relaxed point: 2 + 2.5 = 4.5 and 6 + 2.5 = 8.5. Rounding x1 down
// gives the integer optimum 6 + 4 = 10.
KnownMipModel buildMax3x2y(ZV_context *zc) {
  buildTwoIntegerMax(zc, {3.0, 2.0}, {4.5, 8.5}, {{1.0, 1.0}, {3.0, 1.0}});
  return {{{2.0, 2.0}, 10.0, {}}, 11.0, {2.0, 2.5}};
}

void buildInfeasibleParity(ZV_context *zc) {
  buildTwoIntegerMax(zc, {1.0, 1.0}, {3.0}, {{2.0, 2.0}});
  // The lower side now equals the upper side, which makes the row an equality. Its left side is
  // even for integers and cannot be 3. This must follow the builder call that creates the row.
  EXPECT_EQ(ZV_set_con_lobnd(zc, 0, 3.0), 0);
}

// Along the direction (1, 1) the row value stays the same while the objective falls by 2 per step,
// so no finite minimum exists.
void buildUnboundedIntegers(ZV_context *zc) {
  variables(zc, {0.0, 0.0}, {1e20, 1e20}, {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>{ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER}.data()), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>{-1.0, -1.0}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 0.5), 0);
  linearRow(zc, 0, {0, 1}, {1.0, -1.0});
}

namespace {

constexpr double kFlatCurvatureFloor = 1e-6;  // x2 where the curvature of x2^1.5 is taken near 0

// c0 = x2^1.5 (the nonlinear part of the first equality) over variable 1.
int powerFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  // Clamped at 0 because pow with exponent 1.5 yields NaN for a negative base.
  rs->c[0] = std::pow(std::max(rq->x[1], 0.0), 1.5);
  return 0;
}

int powerGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  rs->jac[0] = 1.5 * std::sqrt(std::max(rq->x[1], 0.0));
  return 0;
}

int powerH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  // The second derivative 0.75 / sqrt(x2) grows without limit towards 0; the floor caps it at 0.75
  // / 0.001 = 750.
  const double curvature = 0.75 / std::sqrt(std::max(rq->x[1], kFlatCurvatureFloor));
  if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
    rs->hessVec[1] = rq->lambda[0] * curvature * rq->vec[1];
    // Only x2 has curvature, so the other four of the model's five product entries are cleared.
    rs->hessVec[0] = rs->hessVec[2] = rs->hessVec[3] = rs->hessVec[4] = 0.0;
  } else {
    // One entry is registered, (1, 1), so only hess[0] is written. Sigma plays no part because
    // this callback has no objective.
    rs->hess[0] = rq->lambda[0] * curvature;
  }
  return 0;
}

}  // namespace

// With y = (0, 1, 1), row 1 gives x1 = sqrt 1.25 = 1.118 and row 0 gives x2 = 1.5^(2/3) = 1.310,
// so f = 2.236 + 3.931 + 2 - 0.5 = 7.667.
KnownMipModel buildNonconvexMinlp(ZV_context *zc) {
  variables(zc, {0, 0, 0, 0, 0}, {10, 10, 1, 1, 1}, {});
  const int b = ZVL_VARTYPE_BINARY, c = ZVL_VARTYPE_CONTINUOUS;
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>{c, c, b, b, b}.data()), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 5, std::vector<int>{0, 1, 2, 3, 4}.data(),
                                     std::vector<double>{2, 3, 1.5, 2, -0.5}.data()),
            0);
  EXPECT_EQ(ZV_add_cons(zc, 5, nullptr), 0);
  // Equal entries in the lower and upper lists make rows 0 and 1 equalities; the other rows have
  // an upper side only.
  EXPECT_EQ(ZV_set_con_lobnds_all(zc, std::vector<double>{3, 1.25, -1e20, -1e20, -1e20}.data()), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>{3, 1.25, 1.6, 3, 0}.data()), 0);
  EXPECT_EQ(ZV_add_con_quadratic_term(zc, 1, 0, 0, 1.0), 0);
  linearRow(zc, 0, {3}, {1.5});
  linearRow(zc, 1, {2}, {1.0});
  linearRow(zc, 2, {0, 2}, {1.0, 1.0});
  linearRow(zc, 3, {1, 3}, {1.333, 1.0});
  linearRow(zc, 4, {4, 2, 3}, {1.0, -1.0, -1.0});
  EvalCallback *cb = nullptr;
  const int cons[] = {0};
  EXPECT_EQ(ZV_add_eval_callback(zc, 0, 1, cons, powerFc, &cb), 0);
  const int jc[] = {0}, jv[] = {1};
  EXPECT_EQ(ZV_set_cb_grad(zc, cb, 0, nullptr, 1, jc, jv, powerGa), 0);
  const int h[] = {1};
  EXPECT_EQ(ZV_set_cb_hess(zc, cb, 1, h, h, powerH), 0);
  return {{{0.0, 1.0, 0.0, 1.0, 1.0}, 7.667180, {}}, 0.0, {}};
}

// The numbers depend on the order of draws, all weights row by row and then the profits, so moving
// or adding a draw yields a different model.
std::vector<double> buildMultiKnapsack(ZV_context *zc, int n, int m) {
  std::uint64_t seed = 12345;
  const auto draw = [&seed] {
    // The state stays below 2^31, so the 64-bit product cannot overflow. The first step gives
    // 1406932606, which shifted by 8 is 5495830, and the first weight is 1 + 5495830 mod 50 = 31.
    seed = (1103515245u * seed + 12345u) % (std::uint64_t{1} << 31);
    // The low bits of a generator with a power-of-two modulus repeat after short periods, so the
    // lowest eight are dropped.
    return seed >> 8;
  };
  std::vector<std::vector<double>> weights(static_cast<size_t>(m), std::vector<double>(static_cast<size_t>(n)));
  for (auto &row : weights)
    for (double &w : row) w = static_cast<double>(1 + draw() % 50);
  std::vector<double> profits(static_cast<size_t>(n));
  for (double &p : profits) p = static_cast<double>(1 + draw() % 60);
  variables(zc, std::vector<double>(static_cast<size_t>(n), 0.0), std::vector<double>(static_cast<size_t>(n), 1.0), {});
  EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>(static_cast<size_t>(n), ZVL_VARTYPE_BINARY).data()), 0);
  EXPECT_EQ(ZV_set_obj_goal(zc, 1), 0);
  std::vector<int> all(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) all[static_cast<size_t>(j)] = j;
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, n, all.data(), profits.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  for (int k = 0; k < m; ++k) {
    double total = 0.0;
    for (double w : weights[static_cast<size_t>(k)]) total += w;
    // Half of the row's total weight, rounded down: a total of 61 gives capacity 30. The weights
    // are whole numbers, so the sum is exact.
    EXPECT_EQ(ZV_set_con_upbnd(zc, k, std::floor(total / 2.0)), 0);
    linearRow(zc, k, all, weights[static_cast<size_t>(k)]);
  }
  return profits;
}

}  // namespace zvtest
