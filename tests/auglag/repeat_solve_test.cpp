// A second solve of the same context, unchanged or after a bound change or
// an added constraint, gives what a fresh context gives on the same model:
// the scale factors and scaled bounds of the first solve must not leak into
// it, with internal scaling on or off.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "auglag_fixture.h"
#include "zorvan.h"

namespace altest {
namespace {

int rosenbrockValue(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *) {
  const double a = 1.0 - req->x[0], b = req->x[1] - req->x[0] * req->x[0];
  *res->obj = a * a + 100.0 * b * b;
  return 0;
}

int rosenbrockGradient(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *) {
  const double *x = req->x;
  const double b = x[1] - x[0] * x[0];
  res->objGrad[0] = -2.0 * (1.0 - x[0]) - 400.0 * x[0] * b;
  res->objGrad[1] = 200.0 * b;
  return 0;
}

const double kRosenbrockStart[2] = {-1.2, 1.0};
const double kPlaneStart[2] = {0.0, 0.0};

// Rosenbrock's function from (-1.2, 1): its gradient there (about 216)
// gives an objective factor below 1.
void buildRosenbrock(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, rosenbrockValue, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, rosenbrockGradient), 0);
}

// min (x0 - 2)^2 + (x1 - 1)^2 subject to x0 + x1 <= 2, optimum (1.5, 0.5),
// with host factors 0.25 for the objective and 0.5 for the row.
void buildPlane(ZV_context *zc) {
  buildSeparableModel(zc, {{2.0, 1.0}, -1e30, 2.0});
  ASSERT_EQ(ZV_set_obj_scaling(zc, 0.25), 0);
  ASSERT_EQ(ZV_set_con_scaling(zc, 0, 0.5), 0);
}

// x0 - x1 <= 0, active with the first row at the optimum (1, 1) of the plane.
void addDifferenceRow(ZV_context *zc) {
  const int vars[2] = {0, 1};
  const double row[2] = {1.0, -1.0};
  int index = -1;
  ASSERT_EQ(ZV_add_con(zc, &index), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, index, vars, row), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, index, 0.0), 0);
}

struct Outcome {
  int rc = -1;
  std::vector<double> x, lambda;  // constraint multipliers, then bound multipliers
  double f = 0.0;
  int iterations = -1;
};

// Solves from start with zero multipliers (a repeated solve would otherwise
// start from the multipliers of the one before).
Outcome solveOnce(ZV_context *zc, const double *start) {
  Outcome r;
  int n = 0, m = 0;
  EXPECT_EQ(ZV_get_number_vars(zc, &n), 0);
  EXPECT_EQ(ZV_get_number_cons(zc, &m), 0);
  const std::vector<double> zeros(static_cast<size_t>(m + n), 0.0);
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
  EXPECT_EQ(ZV_set_var_dual_init_values_all(zc, zeros.data()), 0);
  if (m > 0) {
    EXPECT_EQ(ZV_set_con_dual_init_values_all(zc, zeros.data()), 0);
  }
  r.rc = ZV_solve(zc);
  r.x.resize(static_cast<size_t>(n));
  r.lambda.resize(static_cast<size_t>(m + n));
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, r.x.data()), 0);
  if (m > 0) {
    EXPECT_EQ(ZV_get_con_dual_values_all(zc, r.lambda.data()), 0);
  }
  EXPECT_EQ(ZV_get_var_dual_values_all(zc, r.lambda.data() + m), 0);
  EXPECT_EQ(ZV_get_obj_value(zc, &r.f), 0);
  EXPECT_EQ(ZV_get_number_iters(zc, &r.iterations), 0);
  return r;
}

using Step = std::function<void(ZV_context *)>;

struct Method {
  const char *name;
  Step select;  // algorithm options
  Step build;
  const double *start;
  Step changeBound;
  Step addConstraint;  // empty when the method takes bounds only
  std::vector<double> optima[3];  // x* unchanged, after the bound change, with the added row
};

enum class Change { None, Bound, Constraint };

TEST(RepeatSolve, SecondSolveMatchesAFreshContext) {
  const ProjectedGradientMode internalMode;
  const Method methods[] = {
      {"bounded quasi-Newton",
       [](ZV_context *zc) {
         ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
         ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_AL_METHOD, ZV_AL_METHOD_BC_LBFGSB), 0);
       },
       buildRosenbrock, kRosenbrockStart, [](ZV_context *zc) { ASSERT_EQ(ZV_set_var_upbnd(zc, 0, 0.5), 0); },
       nullptr,
       {{1.0, 1.0}, {0.5, 0.25}, {}}},
      {"augmented Lagrangian, projected gradient",
       [](ZV_context *zc) {
         ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
         ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
       },
       buildPlane, kPlaneStart, [](ZV_context *zc) { ASSERT_EQ(ZV_set_var_lobnd(zc, 1, 0.75), 0); },
       addDifferenceRow,
       {{1.5, 0.5}, {1.25, 0.75}, {1.0, 1.0}}},
  };
  for (const Method &method : methods) {
    for (const int scale : {ZV_SCALE_USER_INTERNAL, ZV_SCALE_NEVER}) {
      for (const Change change : {Change::None, Change::Bound, Change::Constraint}) {
        if (change == Change::Constraint && !method.addConstraint) continue;
        const Step &alter = change == Change::Bound ? method.changeBound : method.addConstraint;
        auto prepare = [&](ZV_context *zc) {
          ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0), 0);
          ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_SCALE, scale), 0);
          method.select(zc);
          method.build(zc);
        };
        SCOPED_TRACE(::testing::Message() << method.name << ", scale " << scale << ", change "
                                          << static_cast<int>(change));
        zvtest::ContextFixture reused, fresh;
        prepare(reused.get());
        ASSERT_EQ(solveOnce(reused.get(), method.start).rc, 0);
        if (change != Change::None) alter(reused.get());
        const Outcome again = solveOnce(reused.get(), method.start);
        prepare(fresh.get());
        if (change != Change::None) alter(fresh.get());
        const Outcome want = solveOnce(fresh.get(), method.start);
        ASSERT_EQ(want.rc, 0);
        const std::vector<double> &optimum = method.optima[static_cast<int>(change)];
        for (size_t j = 0; j < optimum.size(); ++j) EXPECT_NEAR(want.x[j], optimum[j], 1e-5) << j;
        EXPECT_EQ(again.rc, want.rc);
        EXPECT_EQ(again.iterations, want.iterations);
        EXPECT_EQ(again.x, want.x);
        EXPECT_EQ(again.f, want.f);
        EXPECT_EQ(again.lambda, want.lambda);
      }
    }
  }
}

}  // namespace
}  // namespace altest
