// The LP subproblem and the LP step on real solves: the test routine runs in
// the active-set slot after activeSetInit, builds the LP of the start point,
// solves it through Clp and inspects the step, the working set, the penalty
// steering and the radii the block holds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "activeset/active_set_termination.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/lp/lp_step.h"
#include "activeset/penalty_quadratic_model.h"
#include "activeset/lp/working_set.h"
#include "lp/clp_model.h"
#include "linalg/timer_block.h"
#include "lp/lp_subproblem.h"
#include "support/algorithm_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;
using I = std::vector<int>;
using IntSettings = std::vector<std::pair<int, int>>;
using Body = std::function<void(ZV_context *, ActiveSetState *)>;

// Solves the model with `body` run after a successful activeSetInit in the
// active-set slot; the solve's code. *ran tells whether the body ran.
int runAfterInit(ZV_context *zc, const IntSettings &settings, double delta, const Body &body, bool *ran) {
  for (const auto &s : IntSettings{{ZV_PARAM_PRESOLVE, 0},
                                   {ZV_PARAM_OUTLEV, 0},
                                   {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG},
                                   {ZV_PARAM_LP_ALGORITHM, 0},
                                   {ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_ALL}}) {
    EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  }
  for (const auto &s : settings) EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  if (delta > 0.0) {
    EXPECT_EQ(ZV_set_double_param(zc, ZV_PARAM_DELTA, delta), 0);
  }
  *ran = false;
  zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&](ZV_context *c) {
    if (activeSetInit(c) != 1) return;
    *ran = true;
    body(c, c->activeSetState);
  });
  return ZV_solve(zc);
}

using zvtest::buildProbeLp;
using zvtest::linearRow;
using zvtest::variables;

// min -x - 2y  s.t.  1 <= x + y <= 4,  x in [0, 2], y in [0, 1.5], from
// (0.5, 0.5): the ranged constraint's rows are 0 and 3 at the start; the
// optimum (2, 1.5) leaves both rows basic.
void buildRangedLp(ZV_context *zc) {
  variables(zc, {0, 0}, {2, 1.5}, {0.5, 0.5});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{-1, -2}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 4.0), 0);
  linearRow(zc, 0, {0, 1}, {1, 1});
}

// min x0^2 + x1^2 + x2^2  s.t.  x0 + x1 = 1,  x1 - x2 = 0,  0 <= x0 + x2 <= 4,
// x0 x1 >= 0.5, x in [-10, 10], from (1, 1, 1): the ranged constraint's rows
// have the values 2 and 2, the others 1, 0 and 0.5.
void buildLayoutModel(ZV_context *zc) {
  variables(zc, {-10, -10, -10}, {10, 10, 10}, {1, 1, 1});
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, I{0, 1, 2}.data(), I{0, 1, 2}.data(), V{1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 0.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 2, 0.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 2, 4.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 3, 0.5), 0);
  linearRow(zc, 0, {0, 1}, {1, 1});
  linearRow(zc, 1, {1, 2}, {1, -1});
  linearRow(zc, 2, {0, 2}, {1, 1});
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc, 1, 3, I{0}.data(), I{1}.data(), V{1}.data()), 0);
}

// min x + x^2  s.t.  x >= 1 (linear),  x in [-10, 10], from 0: the row is
// -1 + d, the cost of the step 1.
void buildSteeringModel(ZV_context *zc) {
  variables(zc, {-10}, {10}, {0});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, I{0}.data(), V{1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{0}.data(), I{0}.data(), V{1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  linearRow(zc, 0, {0}, {1});
}

int linearObjective(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  *rs->obj = -rq->x[0] - rq->x[1];
  return 0;
}

int linearObjectiveGradient(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *rs, void *) {
  rs->objGrad[0] = rs->objGrad[1] = -1.0;
  return 0;
}

// min -x0 - x1 from a host routine (no Hessian), x in [-100, 100], from 0.
void buildBoundedLinearModel(ZV_context *zc) {
  variables(zc, {-100, -100}, {100, 100}, {0, 0});
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, linearObjective, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, linearObjectiveGradient), 0);
}

TEST(LpStep, ProbeLpStepsToItsVertexWithItsWorkingSet) {
  zvtest::ContextFixture zc;
  buildProbeLp(zc.get());
  bool ran = false;
  V point;
  std::vector<int32_t> wsRow, wsVar, jacRow, jacCol;
  V jacValues;
  int32_t status = -1, mode = -1, linFeasible = -1;
  runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
    mode = as->lpPenaltyMode;
    setupLpSubproblem(c, as->lpPenaltyMode);
    ASSERT_EQ(computeLpStep(c), 0);
    status = as->lp.status;
    linFeasible = as->lpStepLinFeasible;
    activeSetFromLpSolution(c, as->lpRadius);
    for (int j = 0; j < 3; ++j) point.push_back(as->x[j] + as->lpStep[j]);
    wsRow.assign(as->wsRow, as->wsRow + 1);
    wsVar.assign(as->wsVar, as->wsVar + 3);
    jacRow.assign(as->wsJacRow, as->wsJacRow + as->wsJacNnz);
    jacCol.assign(as->wsJacCol, as->wsJacCol + as->wsJacNnz);
    jacValues.assign(as->wsJacValues, as->wsJacValues + as->wsJacNnz);
  }, &ran);
  ASSERT_TRUE(ran);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(status, LP_STATUS_OPTIMAL);
  EXPECT_EQ(linFeasible, 1);
  ASSERT_EQ(point.size(), 3u);
  EXPECT_NEAR(point[0], 3.0, 1e-9);
  EXPECT_NEAR(point[1], 0.0, 1e-9);
  EXPECT_NEAR(point[2], 1.0, 1e-9);
  EXPECT_EQ(wsRow, (std::vector<int32_t>{1}));
  EXPECT_EQ(wsVar, (std::vector<int32_t>{0, -1, -2}));
  // The row c0 at working position 1, then the two bound rows.
  EXPECT_EQ(jacRow, (std::vector<int32_t>{1, 1, 1, 2, 3}));
  EXPECT_EQ(jacCol, (std::vector<int32_t>{1, 2, 3, 2, 3}));
  EXPECT_EQ(jacValues, (V{1, 1, 1, 1, 1}));
}

TEST(LpStep, HostBasisOnlyForALpThatIsTheApplicationProblem) {
  {
    // Columns and rows are the variables and constraints: the basis goes out.
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    bool ran = false;
    std::vector<int32_t> vars, cons;
    runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
      setupLpSubproblem(c, as->lpPenaltyMode);
      ASSERT_EQ(computeLpStep(c), 0);
      vars.assign(c->app_xBasisStatus, c->app_xBasisStatus + 2);
      cons.assign(c->app_cBasisStatus, c->app_cBasisStatus + 2);
      EXPECT_NEAR(as->x[0] + as->lpStep[0], 1.6, 1e-9);
      EXPECT_NEAR(as->x[1] + as->lpStep[1], 1.2, 1e-9);
    }, &ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(vars, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(cons, (std::vector<int32_t>{0, 0}));
  }
  {
    // A ranged constraint is two LP rows: the host arrays are left alone.
    zvtest::ContextFixture zc;
    buildRangedLp(zc.get());
    bool ran = false;
    std::vector<int32_t> vars, cons, lpBasis;
    runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
      setupLpSubproblem(c, as->lpPenaltyMode);
      ASSERT_EQ(computeLpStep(c), 0);
      vars.assign(c->app_xBasisStatus, c->app_xBasisStatus + 2);
      cons.assign(c->app_cBasisStatus, c->app_cBasisStatus + 1);
      lpBasis.assign(as->lpBasis, as->lpBasis + 4);
    }, &ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(lpBasis, (std::vector<int32_t>{1, 1, 3, 3}));
    EXPECT_EQ(vars, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(cons, (std::vector<int32_t>{0}));
  }
  {
    // Presolve removes the fixed variable: the LP has fewer columns than the
    // host has variables, and the host arrays are left alone.
    zvtest::ContextFixture zc;
    buildProbeLp(zc.get());
    bool ran = false;
    int32_t n = -1;
    std::vector<int32_t> vars;
    runAfterInit(zc.get(), {{ZV_PARAM_PRESOLVE, 1}}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
      n = c->pre_n;
      setupLpSubproblem(c, as->lpPenaltyMode);
      ASSERT_EQ(computeLpStep(c), 0);
      EXPECT_EQ(as->lp.status, LP_STATUS_OPTIMAL);
      vars.assign(c->app_xBasisStatus, c->app_xBasisStatus + 3);
    }, &ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(vars, (std::vector<int32_t>{0, 0, 0}));
  }
}

TEST(LpStep, ResidualWarmStartOfAnLpAtItsVertex) {
  // From the optimal vertex the estimate names every non-basic column and
  // row; with strat_warm_start the engine starts there and does no pivot.
  for (const int warm : {1, 0}) {
    SCOPED_TRACE(warm);
    zvtest::ContextFixture zc;
    buildProbeLp(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{3, 0, 1}.data()), 0);
    bool ran = false;
    int32_t iterations = -1;
    double x0 = -1.0;
    runAfterInit(zc.get(), {{ZV_PARAM_STRAT_WARM_START, warm}}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
      setupLpSubproblem(c, as->lpPenaltyMode);
      ASSERT_EQ(computeLpStep(c), 0);
      iterations = as->lp.iterations;
      x0 = as->x[0] + as->lpStep[0];
    }, &ran);
    ASSERT_TRUE(ran);
    EXPECT_NEAR(x0, 3.0, 1e-9);
    if (warm == 1) {
      EXPECT_EQ(iterations, 0);
    } else {
      EXPECT_GT(iterations, 0);
    }
  }
}

TEST(LpStep, ClpPrintsItsModelAndRelaysItsLog) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  zvtest::OutputCapture out(zc.get());
  bool ran = false;
  runAfterInit(zc.get(),
               {{ZV_PARAM_OUTLEV, 1},
                {ZV_PARAM_OUTLEV_INTERNAL, ZV_OUTLEV_INTERNAL_CLP_PROB | ZV_OUTLEV_INTERNAL_CLP_LOGS}},
               0.0, [&](ZV_context *c, ActiveSetState *as) {
                 setupLpSubproblem(c, as->lpPenaltyMode);
                 out.clear();
                 ASSERT_EQ(computeLpStep(c), 0);
               },
               &ran);
  ASSERT_TRUE(ran);
  const std::string &text = out.text();
  const size_t model = text.find("Clp LP problem:\n");
  ASSERT_NE(model, std::string::npos) << text;
  // The rows as Clp holds them: -x0 - 2 x1 >= -4 and -3 x0 - x1 >= -6.
  EXPECT_NE(text.find("Subject To", model), std::string::npos) << text;
  EXPECT_NE(text.find("ZVCLP: "), std::string::npos) << text;
}

TEST(LpStep, ResidualEstimateOfARangedConstraint) {
  zvtest::ContextFixture zc;
  buildRangedLp(zc.get());
  bool ran = false;
  int32_t nonBasic = -1;
  std::vector<int32_t> wsRow, wsVar, basis;
  runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
    nonBasic = estimateActiveSetFromResiduals(c);
    wsRow.assign(as->wsRow, as->wsRow + 2);
    wsVar.assign(as->wsVar, as->wsVar + 2);
    basis.assign(as->lpBasis, as->lpBasis + 4);
  }, &ran);
  ASSERT_TRUE(ran);
  EXPECT_EQ(wsRow, (std::vector<int32_t>{1, 0}));  // the lower row (value 0), not the upper (3)
  EXPECT_EQ(wsVar, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(basis, (std::vector<int32_t>{3, 3, 0, 3}));
  EXPECT_EQ(nonBasic, 1);
}

// Column j of the LP matrix as (row, value) pairs.
std::vector<std::pair<int32_t, double>> lpColumn(const ActiveSetState *as, int32_t j) {
  std::vector<std::pair<int32_t, double>> col;
  for (int64_t p = as->lpMatStart[j]; p < as->lpMatStart[j + 1]; ++p) col.emplace_back(as->lpMatIndex[p], as->lp.values[p]);
  return col;
}

TEST(LpSetup, ElasticLayoutByPenaltyMode) {
  zvtest::ContextFixture zc;
  buildLayoutModel(zc.get());
  bool ran = false;
  runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
    const int32_t n = 3;
    ASSERT_EQ(as->rows.nEq, 2);
    ASSERT_EQ(as->rows.nIneqRows, 3);
    ASSERT_EQ(as->rows.rowJacNnz, 10);
    // Mode 1: columns n, n+1 carry -1 in rows 0, 1; n+2, n+3 +1 in rows 0, 1;
    // n+4 .. n+6 +1 in rows 2 .. 4.
    c->penaltyParam = 10.0;
    setupLpSubproblem(c, 1);
    EXPECT_EQ(as->lpCols, n + 7);
    EXPECT_EQ(as->lpNnz, 17);
    const std::vector<std::vector<std::pair<int32_t, double>>> elastic{
        {{0, -1.0}}, {{1, -1.0}}, {{0, 1.0}}, {{1, 1.0}}, {{2, 1.0}}, {{3, 1.0}}, {{4, 1.0}}};
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(lpColumn(as, n + k), elastic[k]) << "elastic column " << k;
    // Presolve keeps a ranged constraint as its lower row and a twin upper
    // row at the end: rows (c0, c1, c2 >= 0, c3, c2 <= 4).
    EXPECT_EQ(lpColumn(as, 0), (std::vector<std::pair<int32_t, double>>{{0, 1.0}, {2, 1.0}, {3, 1.0}, {4, -1.0}}));
    const V rhoNeg{-1, 0, -2, -0.5, -2};
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_DOUBLE_EQ(as->lp.rowLower[i], rhoNeg[i]) << i;
      EXPECT_EQ(as->lp.rowUpper[i], i < 2 ? rhoNeg[i] : DBL_MAX) << i;
    }
    for (int32_t j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(as->lp.cost[j], 2.0);
    for (int32_t j = n; j < n + 7; ++j) EXPECT_DOUBLE_EQ(as->lp.cost[j], 10.0);
    // Solved, the elastic columns measure the linearised violation.
    solveLpSubproblem(c);
    ASSERT_EQ(as->lp.status, LP_STATUS_OPTIMAL);
    std::vector<double> w(5);
    linearizedRowInfeasibility(c, as->rows, as->rowValues, as->lpStep, w.data());
    const double *z = as->lpStep;
    for (int32_t i = 0; i < 2; ++i) EXPECT_NEAR(w[i], z[n + i] - z[n + 2 + i], 1e-9) << i;
    for (int32_t i = 2; i < 5; ++i) EXPECT_GE(w[i] + z[n + 2 + i], -1e-9) << i;
    // Mode 2: only the row of the quadratic constraint is penalised, neither
    // row of the linear ranged constraint.
    setupLpSubproblem(c, 2);
    EXPECT_EQ(as->lpCols, n + 1);
    EXPECT_EQ(as->lpNnz, 11);
    EXPECT_EQ(lpColumn(as, n), (std::vector<std::pair<int32_t, double>>{{3, 1.0}}));
    // Mode 0: the step columns only, the gradient as cost.
    setupLpSubproblem(c, 0);
    EXPECT_EQ(as->lpCols, n);
    EXPECT_EQ(as->lpNnz, 10);
    EXPECT_EQ(as->lpMatStart[n], 10);
  }, &ran);
  ASSERT_TRUE(ran);
}

constexpr double kAnyValue = -12345.0;

struct SteeringResult {
  int32_t outcome = -1, solves = -1, linFeasible = -1, mode = -1, lpCols = -1;
  double nu = 0.0, step = 0.0, infeasFinal = 0.0;
};

SteeringResult steerOnce(double nu, double delta, int32_t startMode) {
  zvtest::ContextFixture zc;
  buildSteeringModel(zc.get());
  bool ran = false;
  SteeringResult r;
  runAfterInit(zc.get(), {}, delta, [&](ZV_context *c, ActiveSetState *as) {
    c->penaltyParam = nu;
    setupLpSubproblem(c, startMode);
    ASSERT_EQ(computeLpStep(c), 0);
    r.outcome = as->steeringOutcome;
    r.solves = as->lp.lpSolves;
    r.linFeasible = as->lpStepLinFeasible;
    r.mode = as->lpPenaltyMode;
    r.lpCols = as->lpCols;
    r.nu = c->penaltyParam;
    r.step = as->lpStep[0];
    r.infeasFinal = as->lpStepInfeasFinal;
  }, &ran);
  EXPECT_TRUE(ran);
  return r;
}

TEST(LpStep, PenaltySteering) {
  // The LP box is [-0.4, 0.4] (delta 0.5) or [-1.6, 1.6] (delta 2); the row
  // -1 + d + s >= 0 costs nu per unit of s and the step 1 per unit of d.
  struct Case {
    const char *name;
    double nu, delta;
    int32_t startMode;
    int32_t outcome, solves, linFeasible;
    double nuOut, step, infeasFinal;
  } cases[] = {
      // d = -0.4 first; the feasibility LP reaches 0.6: nu x 10 and d = 0.4.
      {"feasibility LP does better", 0.5, 0.5, 1, STEERING_FEASIBILITY_INFEASIBLE, 3, 0, 5.0, 0.4, 0.6},
      // d = 0.4 already as feasible as it gets: the first step stays.
      {"first step already best", 10.0, 0.5, 1, STEERING_FIRST_IS_BEST, 2, 0, 10.0, 0.4, 0.6},
      // Whatever the engine makes of such a cost, nu stays and one LP is solved.
      {"penalty at its limit", 1e20, 0.5, 1, STEERING_LIMIT, 1, 0, 1e20, kAnyValue, kAnyValue},
      {"linearly feasible first step", 10.0, 2.0, 1, STEERING_FIRST_FEASIBLE, 1, 1, 10.0, 1.0, 0.0},
      // Mode 0 cannot meet the row inside the box: elastic columns follow.
      {"infeasible without elastic columns", 10.0, 0.5, 0, STEERING_FIRST_IS_BEST, 3, 0, 10.0, 0.4, 0.6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SteeringResult r = steerOnce(c.nu, c.delta, c.startMode);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.solves, c.solves);
    EXPECT_EQ(r.linFeasible, c.linFeasible);
    EXPECT_DOUBLE_EQ(r.nu, c.nuOut);
    if (c.step != kAnyValue) {
      EXPECT_NEAR(r.step, c.step, 1e-9);
    }
    if (c.infeasFinal != kAnyValue) {
      EXPECT_NEAR(r.infeasFinal, c.infeasFinal, 1e-9);
    }
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.lpCols, 2);
  }
}

// min x0 s.t. x0 >= 1 three times, x0 in [0, 10], from 1 - 9e-7.
void buildNearlyFeasibleRows(ZV_context *zc) {
  variables(zc, {0}, {10}, {1.0 - 9e-7});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, I{0}.data(), V{1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ZV_set_con_lobnd(zc, i, 1.0), 0);
    linearRow(zc, i, {0}, {1});
  }
}

TEST(LpStep, TimeLimitAfterTheLpSolve) {
  struct Case {
    const char *name;
    void (*build)(ZV_context *);
    int32_t code;
  } cases[] = {{"feasible start", [](ZV_context *zc) { zvtest::buildSmallLp(zc); }, -401},
               {"infeasible start", buildSteeringModel, -411},
               // Three rows x0 >= 1 each violated by 9e-7 at the start: feasible
               // within feastol 1e-6 although their summed violation is not.
               {"start feasible within the tolerance", buildNearlyFeasibleRows, -401}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    zvtest::ContextFixture zc;
    k.build(zc.get());
    bool ran = false;
    int result = -1;
    int32_t code = 0;
    runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
      runActiveSetTermination(c, 1);  // the start point's test sets currentFeasible
      setupLpSubproblem(c, as->lpPenaltyMode);
      c->options.maxtime = 0.0;
      result = computeLpStep(c);
      code = c->returnCode;
      c->options.maxtime = 1e8;
    }, &ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(code, k.code);
  }
}

// With debug 1 the LP solves of the step run in wall-time slot 20, which
// is left alone otherwise.
TEST(LpStep, LpSolvesAreTimedInTheirSlotWithDebug) {
  for (int debug : {0, 1}) {
    SCOPED_TRACE(debug);
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    bool ran = false;
    int64_t started = -1;
    runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
      ASSERT_NE(c->timers, nullptr);
      c->options.debug = debug;  // (the solve turns debug off at outlev 0)
      c->timers->wallStart[20] = TimeValue{0, 0};
      setupLpSubproblem(c, as->lpPenaltyMode);
      ASSERT_EQ(computeLpStep(c), 0);
      started = c->timers->wallStart[20].sec;
      c->options.debug = 0;
    }, &ran);
    ASSERT_TRUE(ran);
    if (debug == 1) {
      EXPECT_GT(started, 0);
    } else {
      EXPECT_EQ(started, 0);
    }
  }
}

TEST(LpStep, ParametricSeriesDoublesUpToTheTrustRadius) {
  zvtest::ContextFixture zc;
  buildBoundedLinearModel(zc.get());
  bool ran = false;
  runAfterInit(zc.get(), {{ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT_FINDIFF}, {ZV_PARAM_ACT_PARAMETRIC, ZV_ACT_PARAMETRIC_YES}},
               1.0, [&](ZV_context *c, ActiveSetState *as) {
                 const double r0 = as->lpRadius;
                 ASSERT_DOUBLE_EQ(r0, 0.8);
                 as->trustRadius = 4.0 * r0;
                 setupLpSubproblem(c, as->lpPenaltyMode);
                 EXPECT_EQ(as->parametricContinue, 1);
                 ASSERT_EQ(computeLpStep(c), 0);
                 EXPECT_NEAR(as->lpStep[0], r0, 1e-12);
                 // The models of the first step (the Cauchy step's work in a run).
                 std::vector<double> hd(2), w(1);
                 double infeas = -1.0;
                 ASSERT_EQ(penaltyQuadraticModel(c, *as, c->penaltyParam, 2, presolvedHessian(c), as->lpStep,
                                                 as->gradient, as->rowValues, hd.data(), w.data(), &as->linModelAtLp,
                                                 &as->quadModelAtLp, &infeas),
                           0);
                 EXPECT_NEAR(as->quadModelAtLp, -2.0 * r0, 1e-6);
                 EXPECT_EQ(infeas, 0.0);
                 updateLpTrustRadius(c);
                 EXPECT_EQ(as->radiusDirection, 1);
                 EXPECT_DOUBLE_EQ(as->lpRadius, 2.0 * r0);
                 // The step of radius 2 R is better; the doubled radius 4 R
                 // reaches the trust radius, which ends the series there:
                 // no LP is solved at 4 R, the step is that of 2 R.
                 ASSERT_EQ(computeLpStep(c), 0);
                 EXPECT_DOUBLE_EQ(as->lpRadius, 4.0 * r0);
                 EXPECT_EQ(as->parametricContinue, 0);
                 EXPECT_EQ(as->lpSeriesCount, 3);
                 EXPECT_NEAR(as->lpStep[0], 2.0 * r0, 1e-9);
                 EXPECT_NEAR(as->lpStep[1], 2.0 * r0, 1e-9);
                 EXPECT_EQ(as->lpStepScale, 1.0);  // 2 sqrt(2) R is inside the trust radius 4 R
                 EXPECT_DOUBLE_EQ(as->bestLpRadius, 4.0 * r0);
               },
               &ran);
  ASSERT_TRUE(ran);
}

TEST(LpStep, ParametricSeriesHalvesUntilTheModelDecreases) {
  // min -x0 - x1 + 3 (x0^2 + x1^2): the quadratic model of the box corner
  // (R, R) is -2R + 6R^2, good (at most -0.2 R) only for R <= 0.3.
  zvtest::ContextFixture zc;
  variables(zc.get(), {-100, -100}, {100, 100}, {0, 0});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 2, I{0, 1}.data(), V{-1, -1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 2, I{0, 1}.data(), I{0, 1}.data(), V{3, 3}.data()), 0);
  bool ran = false;
  runAfterInit(zc.get(), {{ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}, {ZV_PARAM_ACT_PARAMETRIC, ZV_ACT_PARAMETRIC_YES}}, 1.0,
               [&](ZV_context *c, ActiveSetState *as) {
                 ASSERT_EQ(evalActiveSetHessian(c, *as, 0, EVALH, as->x, as->rows.rowMultipliers), 0);
                 setupLpSubproblem(c, as->lpPenaltyMode);
                 ASSERT_EQ(computeLpStep(c), 0);
                 std::vector<double> hd(2), w(1);
                 double infeas = 0.0;
                 ASSERT_EQ(penaltyQuadraticModel(c, *as, c->penaltyParam, 2, presolvedHessian(c), as->lpStep,
                                                 as->gradient, as->rowValues, hd.data(), w.data(), &as->linModelAtLp,
                                                 &as->quadModelAtLp, &infeas),
                           0);
                 EXPECT_NEAR(as->quadModelAtLp, -1.6 + 6 * 0.64, 1e-9);
                 updateLpTrustRadius(c);
                 EXPECT_EQ(as->radiusDirection, -1);
                 EXPECT_DOUBLE_EQ(as->lpRadius, 0.4);
                 ASSERT_EQ(computeLpStep(c), 0);
                 EXPECT_DOUBLE_EQ(as->lpRadius, 0.2);
                 EXPECT_EQ(as->lpSeriesCount, 4);
                 EXPECT_NEAR(as->lpStep[0], 0.2, 1e-12);
                 EXPECT_NEAR(as->quadModelAtLp, -0.4 + 6 * 0.04, 1e-9);
                 EXPECT_DOUBLE_EQ(as->radiusRatio, 0.25);
               },
               &ran);
  ASSERT_TRUE(ran);
}

TEST(LpSubproblem, RadiusEnlargedWhileLinearRowsCannotBeMet) {
  struct Case {
    double bound, radius;
    int32_t solves, status;
  } cases[] = {{5e5, 1e6, 4, LP_STATUS_OPTIMAL}, {2e12, 1e12, 6, LP_STATUS_INFEASIBLE}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.bound);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{0}.data()), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 1, I{0}.data(), I{0}.data(), V{1}.data()), 0);
    ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 0, k.bound), 0);
    linearRow(zc.get(), 0, {0}, {1});
    bool ran = false;
    runAfterInit(zc.get(), {{ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_NONLINEAR}}, 0.0,
                 [&](ZV_context *c, ActiveSetState *as) {
                   as->lpRadius = 1e-3;
                   setupLpSubproblem(c, 2);
                   EXPECT_EQ(as->lpCols, 1);
                   solveLpSubproblem(c);
                   EXPECT_EQ(as->lp.lpSolves, k.solves);
                   EXPECT_EQ(as->lp.status, k.status);
                   EXPECT_DOUBLE_EQ(as->lpRadius, k.radius);
                 },
                 &ran);
    ASSERT_TRUE(ran);
  }
}

TEST(LpSubproblem, ClpGetsCleanedBounds) {
  // A tiny lower bound is loaded as 0 and an upper bound below its lower
  // bound as the lower bound: x1 is held at 0 and the optimum moves to (2, 0).
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  bool ran = false;
  runAfterInit(zc.get(), {}, 0.0, [&](ZV_context *c, ActiveSetState *as) {
    setupLpSubproblem(c, as->lpPenaltyMode);
    as->lp.colLower[0] = 3e-16;
    as->lp.colUpper[1] = -1.0;
    solveLpSubproblem(c);
    ASSERT_EQ(as->lp.status, LP_STATUS_OPTIMAL);
    EXPECT_EQ(clpcGetColLower(c->lpClpHandle)[0], 0.0);
    EXPECT_EQ(clpcGetColUpper(c->lpClpHandle)[1], 0.0);
    EXPECT_NEAR(as->x[0] + as->lpStep[0], 2.0, 1e-9);
    EXPECT_NEAR(as->x[1] + as->lpStep[1], 0.0, 1e-9);
  }, &ran);
  ASSERT_TRUE(ran);
}

TEST(WorkingSet, QpStepRowsNearZeroByTheSqpTolerance) {
  // The row -1 + d at d = 1 + 5e-5 is 5e-5: within 1e-4 max(1, |r|) of zero,
  // not within 1e-6.
  for (const int32_t sqpIteration : {1, 0}) {
    SCOPED_TRACE(sqpIteration);
    zvtest::ContextFixture zc;
    buildSteeringModel(zc.get());
    bool ran = false;
    runAfterInit(zc.get(), {}, 2.0, [&](ZV_context *c, ActiveSetState *as) {
      as->sqpQpStep = 1;
      as->sqpIteration = sqpIteration;
      as->lpStep[0] = 1.0 + 5e-5;
      activeSetFromLpSolution(c, as->lpRadius);
      EXPECT_EQ(as->wsRow[0], sqpIteration);
      EXPECT_EQ(as->nActive, sqpIteration);
      EXPECT_NEAR(as->rowValuesLp[0], 5e-5, 1e-15);
    }, &ran);
    ASSERT_TRUE(ran);
  }
}

// Throws from the host output routine at the first line Clp relays while armed.
struct ThrowingOutput {
  enum Kind { kNone, kOther, kNoMemory } kind = kNone;
  std::string text;
  static int put(const char *line, void *self) {
    auto *out = static_cast<ThrowingOutput *>(self);
    const bool relayed = std::string(line).rfind("ZVCLP:", 0) == 0;
    if (relayed && out->kind != kNone) {
      const Kind kind = out->kind;
      out->kind = kNone;
      if (kind == kNoMemory) throw std::bad_alloc();
      throw std::runtime_error("engine failure");
    }
    if (!relayed) out->text += line;
    return 0;
  }
};

TEST(LpSubproblem, EngineExceptionGivesAFailedLpAndAFullLoadNext) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  ThrowingOutput out;
  zc->putsCallback = &ThrowingOutput::put;
  zc->putsUserParams = &out;
  bool ran = false;
  runAfterInit(zc.get(), {{ZV_PARAM_OUTLEV, 1}, {ZV_PARAM_OUTLEV_INTERNAL, ZV_OUTLEV_INTERNAL_CLP_LOGS}}, 0.0,
               [&](ZV_context *c, ActiveSetState *as) {
                 setupLpSubproblem(c, as->lpPenaltyMode);
                 solveLpSubproblem(c);
                 ASSERT_EQ(as->lp.status, LP_STATUS_OPTIMAL);
                 EXPECT_EQ(as->lpReload, 0);
                 out.kind = ThrowingOutput::kOther;
                 solveLpSubproblem(c);
                 EXPECT_NE(as->lp.loadMode, LP_LOAD_ALL);
                 EXPECT_EQ(as->lp.status, LP_STATUS_FAILED);
                 EXPECT_EQ(as->lp.iterations, 0);
                 EXPECT_EQ(as->lpReload, 1);
                 // The engine's point is zero: the step of this LP problem is -x.
                 for (int k = 0; k < 2; ++k) EXPECT_EQ(as->x[k] + as->lpStep[k], 0.0) << k;
                 for (int k = 2; k < 2 + 2 + 1; ++k) EXPECT_EQ(as->lpStep[k], 0.0) << k;
                 solveLpSubproblem(c);
                 EXPECT_EQ(as->lp.loadMode, LP_LOAD_ALL);
                 EXPECT_EQ(as->lp.status, LP_STATUS_OPTIMAL);
                 EXPECT_NEAR(as->x[0] + as->lpStep[0], 1.6, 1e-9);
               },
               &ran);
  zc->putsCallback = nullptr;
  ASSERT_TRUE(ran);
}

TEST(LpSubproblem, EngineOutOfMemoryEndsTheSolve) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  ThrowingOutput out;
  zc->putsCallback = &ThrowingOutput::put;
  zc->putsUserParams = &out;
  bool ran = false, returned = false;
  const int rc = runAfterInit(zc.get(), {{ZV_PARAM_OUTLEV, 1}, {ZV_PARAM_OUTLEV_INTERNAL, ZV_OUTLEV_INTERNAL_CLP_LOGS}},
                              0.0,
                              [&](ZV_context *c, ActiveSetState *as) {
                                setupLpSubproblem(c, as->lpPenaltyMode);
                                // Solved once first: an exception unwound through
                                // Clp's initial solve leaks Clp's scaling arrays.
                                solveLpSubproblem(c);
                                out.kind = ThrowingOutput::kNoMemory;
                                solveLpSubproblem(c);
                                returned = true;
                              },
                              &ran);
  zc->putsCallback = nullptr;
  ASSERT_TRUE(ran);
  EXPECT_FALSE(returned);
  EXPECT_EQ(rc, -503);
  const std::string line = "Not enough memory (LP solver).\n";
  const size_t at = out.text.find(line);
  ASSERT_NE(at, std::string::npos) << out.text;
  EXPECT_EQ(out.text.find(line, at + 1), std::string::npos) << "printed once";
}

}  // namespace
