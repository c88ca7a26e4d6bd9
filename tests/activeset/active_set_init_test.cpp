// The active-set set-up on real solves: the routine runs in the active-set
// slot and inspects the block activeSetInit leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "support/algorithm_slot.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// min x0 x3 (x0 + x1 + x2) + x2  s.t.  x0 x1 x2 x3 >= 25,  sum x^2 = 40,
// 1 <= x <= 5, from (1, 5, 5, 1).
int hs071Values(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  *rs->obj = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
  rs->c[0] = x[0] * x[1] * x[2] * x[3];
  rs->c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
  return 0;
}

int hs071Gradients(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  rs->objGrad[0] = x[3] * (2 * x[0] + x[1] + x[2]);
  rs->objGrad[1] = x[0] * x[3];
  rs->objGrad[2] = x[0] * x[3] + 1;
  rs->objGrad[3] = x[0] * (x[0] + x[1] + x[2]);
  for (int j = 0; j < 4; ++j) {
    double p = 1.0;
    for (int k = 0; k < 4; ++k) p *= k == j ? 1.0 : x[k];
    rs->jac[j] = p;
    rs->jac[4 + j] = 2 * x[j];
  }
  return 0;
}

void buildHs071(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  const std::vector<double> lo(4, 1.0), up(4, 5.0), x0{1, 5, 5, 1};
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, up.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, x0.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 25.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 40.0), 0);
  const int cons[] = {0, 1};
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 2, cons, hs071Values, &cb), 0);
  const int jacCons[] = {0, 0, 0, 0, 1, 1, 1, 1}, jacVars[] = {0, 1, 2, 3, 0, 1, 2, 3};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 8, jacCons, jacVars, hs071Gradients), 0);
}

// min sum x  s.t.  sum x <= 1, x >= 0 over n variables.
void buildLp(ZV_context *zc, int n) {
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  std::vector<int> vars(n);
  for (int j = 0; j < n; ++j) vars[j] = j;
  const std::vector<double> ones(n, 1.0), zeros(n, 0.0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, zeros.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, n, vars.data(), ones.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, n, 0, vars.data(), ones.data()), 0);
}

struct InitResult {
  int ok = -1;
  int32_t returnCode = 0;
  ActiveSetState copy;  // scalars only: the arrays belong to the context
  std::vector<int32_t> conToRow, rowToCon;
  std::vector<double> rowValues;
  // LP matrix by columns: starts, and the rows of each column sorted.
  std::vector<int64_t> lpStarts;
  std::vector<std::vector<int32_t>> lpColumnRows;
  std::vector<double> gradient, prevGradient;
  double feasErrorScale = 0.0;
  bool lpHandles = false;
  int solveCode = 0;
  // The objective and rows at (2, 2, 2, 2), evaluated after the set-up.
  int trialCode = -1;
  double trialF = 0.0;
  std::vector<double> trialRows;
};

void initOnSolveSettings(ZV_context *zc, const std::vector<std::pair<int, int>> &settings) {
  for (const auto &s : std::vector<std::pair<int, int>>{{ZV_PARAM_PRESOLVE, 0},
                                                        {ZV_PARAM_OUTLEV, 0},
                                                        {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG},
                                                        {ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS}}) {
    EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  }
  for (const auto &s : settings) EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
}

// Solves through the active-set slot with activeSetInit as the body.
// `before` runs on the context right before activeSetInit.
InitResult initOnSolve(ZV_context *zc, const std::vector<std::pair<int, int>> &settings,
                       const std::function<void(ZV_context *)> &before = nullptr) {
  initOnSolveSettings(zc, settings);
  InitResult r;
  zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&r, &before](ZV_context *c) {
    if (before) before(c);
    r.ok = activeSetInit(c);
    r.returnCode = c->returnCode;
    const ActiveSetState *as = c->activeSetState;
    r.copy = *as;
    r.lpHandles = c->lpClpHandle != nullptr;
    if (r.ok != 1) return;
    r.conToRow.assign(as->rows.conToRow, as->rows.conToRow + c->pre_m);
    r.rowToCon.assign(as->rows.rowToCon, as->rows.rowToCon + as->rows.nRows);
    r.rowValues.assign(as->rowValues, as->rowValues + as->rows.nRows);
    r.lpStarts.assign(as->lpMatStart, as->lpMatStart + as->lpCols + 1);
    for (int32_t j = 0; j < as->lpCols; ++j) {
      std::vector<int32_t> rows(as->lpMatIndex + as->lpMatStart[j], as->lpMatIndex + as->lpMatStart[j + 1]);
      std::sort(rows.begin(), rows.end());
      r.lpColumnRows.push_back(rows);
    }
    r.gradient.assign(as->gradient, as->gradient + c->pre_n);
    // The quasi-Newton update's previous gradient: the start's own.
    if (c->lbfgsMemory != nullptr && c->lbfgsMemory->prevObjGrad != nullptr) {
      r.prevGradient.assign(c->lbfgsMemory->prevObjGrad, c->lbfgsMemory->prevObjGrad + c->pre_n);
    }
    r.feasErrorScale = c->feasErrorScale;
    if (c->pre_n != 4) return;
    const double trial[] = {2, 2, 2, 2};
    r.trialRows.assign(as->rows.nRows, 0.0);
    r.trialCode = evalSplitRowsAtPoint(c, as->rows, trial, &r.trialF, r.trialRows.data());
  });
  r.solveCode = ZV_solve(zc);
  return r;
}

TEST(ActiveSetInit, Hs071RowsPenaltyRadiiAndBackEnd) {
  zvtest::ContextFixture zc;
  buildHs071(zc.get());
  const InitResult r = initOnSolve(zc.get(), {});
  ASSERT_EQ(r.ok, 1);
  const ActiveSetState &as = r.copy;
  EXPECT_EQ(r.conToRow, (std::vector<int32_t>{2, 1}));  // the equality comes first
  EXPECT_EQ(r.rowToCon, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(as.rows.nRows, 2);
  EXPECT_EQ(as.rows.nIneqRows, 1);
  EXPECT_EQ(as.lpPenaltyMode, 1);
  EXPECT_EQ(as.lpCols, 7);
  EXPECT_EQ(as.rows.rowJacNnz, 8);
  EXPECT_EQ(as.lpNnz, 11);
  EXPECT_DOUBLE_EQ(as.trustRadius, 2.0);
  EXPECT_DOUBLE_EQ(as.lpRadius, 0.8);
  EXPECT_EQ(as.integerRadius, 2.0);
  EXPECT_EQ(as.asBackEnd, ZV_LINSOLVER_MA27);
  EXPECT_TRUE(r.lpHandles);
  // Rows at (1, 5, 5, 1): sum x^2 - 40 = 12, x0 x1 x2 x3 - 25 = 0.
  ASSERT_EQ(r.rowValues.size(), 2u);
  EXPECT_NEAR(r.rowValues[0], 12.0, 1e-12);
  EXPECT_NEAR(r.rowValues[1], 0.0, 1e-12);
  EXPECT_NEAR(as.infeasCurrent, 12.0, 1e-12);
  EXPECT_NEAR(as.gradNormInf, 12.0, 1e-12);  // d/dx0 = x3 (2 x0 + x1 + x2)
  EXPECT_EQ(as.regularizeAug, 0);
  EXPECT_EQ(as.regularizeKkt, 0);
  // A trial point: f = 2 * 2 * 6 + 2, rows 16 - 40 and 16 - 25.
  ASSERT_EQ(r.trialCode, 0);
  EXPECT_NEAR(r.trialF, 26.0, 1e-12);
  EXPECT_NEAR(r.trialRows[0], -24.0, 1e-12);
  EXPECT_NEAR(r.trialRows[1], -9.0, 1e-12);
}

// An undefined start value ends the set-up; a constraint is named by the
// host's name when names exist, else by the host's index (here after
// presolve removed a leading row, and with the first of two undefined rows).
TEST(ActiveSetInit, UndefinedStartPointEndsTheSetUp) {
  struct Case {
    const char *name;
    bool names, leadingRow;
    std::vector<int> spoiled;  // presolved rows; empty: the objective
    const char *message;
  } cases[] = {{"objective", false, false, {}, "ERROR: Objective function undefined at the initial point.\n"
                                               "       Please choose an initial point where the objective is defined.\n"},
               {"unnamed constraint", false, false, {0, 1}, "\nERROR: Constraint c[0] is undefined at the initial point.\n"
                                                           "       Please choose an initial point where all functions are defined.\n"},
               {"named constraint", true, false, {1}, "\nERROR: Constraint sphere is undefined at the initial point.\n"},
               {"constraint after presolve", false, true, {1}, "\nERROR: Constraint c[2] is undefined at the initial point.\n"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildHs071Model(zc.get(), c.names, c.leadingRow);
    zvtest::OutputCapture out(zc.get());
    InitResult r;
    int32_t state = -1;
    {
      // The start point is evaluated before the method starts: spoil its values.
      zvtest::AlgorithmSlotRoutine spoil(ALGORITHM_ACTIVE_SET, [&r, &c, &state](ZV_context *ctx) {
        if (c.spoiled.empty()) ctx->pre_f = std::nan("");
        for (int row : c.spoiled) ctx->pre_c[row] = std::nan("");
        r.ok = activeSetInit(ctx);
        r.returnCode = ctx->returnCode;
        state = ctx->solveState;
      });
      initOnSolveSettings(zc.get(), {{ZV_PARAM_OUTLEV, 1}, {ZV_PARAM_PRESOLVE, c.leadingRow ? 1 : 0}});
      ZV_solve(zc.get());
    }
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.returnCode, -502);
    EXPECT_EQ(state, SOLVE_STATE_DONE);
    EXPECT_NE(out.text().find(c.message), std::string::npos) << out.text();
  }
}

TEST(ActiveSetInit, PenaltyModesOfHs071) {
  struct Case {
    int lppenalty, algorithm;
    int32_t mode, lpCols;
  } cases[] = {{ZV_ACT_LPPENALTY_ALL, ZV_ALG_ACT_CG, 1, 7},
               {ZV_ACT_LPPENALTY_NONLINEAR, ZV_ALG_ACT_CG, 2, 7},
               {ZV_ACT_LPPENALTY_ALL, ZV_ALG_ACT_SQP, 1, 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "act_lppenalty " << c.lppenalty << " algorithm " << c.algorithm);
    zvtest::ContextFixture zc;
    buildHs071(zc.get());
    const InitResult r =
        initOnSolve(zc.get(), {{ZV_PARAM_ACT_LPPENALTY, c.lppenalty}, {ZV_PARAM_NLP_ALGORITHM, c.algorithm}});
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.copy.lpPenaltyMode, c.mode);
    EXPECT_EQ(r.copy.lpCols, c.lpCols);
    EXPECT_EQ(r.copy.sqpAllowed, c.algorithm == ZV_ALG_ACT_SQP ? 1 : 0);
  }
  zvtest::ContextFixture zc;
  buildHs071(zc.get());
  const InitResult r = initOnSolve(zc.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP},
                                              {ZV_PARAM_ACT_QPPENALTY, ZV_ACT_QPPENALTY_NONE}});
  EXPECT_EQ(r.copy.lpPenaltyMode, 0);
  EXPECT_EQ(r.copy.lpCols, 4);
  EXPECT_EQ(r.copy.lpNnz, 8);
}

TEST(ActiveSetInit, LpRadiiAndHybridBackEnd) {
  struct Case {
    int n;
    int32_t backEnd;
  } cases[] = {{9999, ZV_LINSOLVER_MA27}, {10000, ZV_LINSOLVER_MA57}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    zvtest::ContextFixture zc;
    buildLp(zc.get(), c.n);
    const InitResult r = initOnSolve(
        zc.get(), {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_HYBRID}, {ZV_PARAM_LP_ALGORITHM, 0}});
    ASSERT_EQ(r.ok, 1) << r.solveCode;
    EXPECT_EQ(r.copy.asBackEnd, c.backEnd);
    EXPECT_EQ(r.copy.trustRadius, 1e100);
    EXPECT_DOUBLE_EQ(r.copy.lpRadius, 0.8e100 / std::sqrt(static_cast<double>(c.n)));
    EXPECT_EQ(r.copy.lpPenaltyMode, 0);
  }
}

// The LP matrix is laid out at the start point: every variable column holds
// both rows; the equality row gets two elastic columns, the inequality one.
// BFGS keeps the start gradient as the previous one.
TEST(ActiveSetInit, Hs071LpPatternAndPreviousGradient) {
  zvtest::ContextFixture zc;
  buildHs071(zc.get());
  const InitResult r = initOnSolve(zc.get(), {});
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.lpStarts, (std::vector<int64_t>{0, 2, 4, 6, 8, 9, 10, 11}));
  const std::vector<std::vector<int32_t>> rows = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0}, {0}, {1}};
  EXPECT_EQ(r.lpColumnRows, rows);
  EXPECT_EQ(r.gradient, (std::vector<double>{12, 1, 2, 11}));
  EXPECT_EQ(r.prevGradient, r.gradient);
}

// The start's feasibility error; when the solve has no feasibility scale yet
// it becomes max(1, error): 12 for HS071 (sum x^2 = 52 against 40), 1 for
// the feasible LP start, whose LP holds the step columns only.
TEST(ActiveSetInit, StartFeasibilityErrorSetsAnUnsetScale) {
  struct Case {
    bool lp;
    double error, scale;
    std::vector<int64_t> lpStarts;
  } cases[] = {{false, 12.0, 12.0, {0, 2, 4, 6, 8, 9, 10, 11}}, {true, 0.0, 1.0, {0, 1, 2, 3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lp);
    zvtest::ContextFixture zc;
    if (c.lp) {
      buildLp(zc.get(), 3);
    } else {
      buildHs071(zc.get());
    }
    const InitResult r = initOnSolve(zc.get(), {{ZV_PARAM_LP_ALGORITHM, 0}}, [](ZV_context *ctx) {
      ctx->feasScaleSet = 0;
      ctx->feasErrorScale = -1.0;
    });
    ASSERT_EQ(r.ok, 1) << r.solveCode;
    EXPECT_NEAR(r.copy.feasError, c.error, 1e-12);
    EXPECT_EQ(r.feasErrorScale, c.scale);
    EXPECT_EQ(r.lpStarts, c.lpStarts);
  }
}

// With no engine library on the machine the set-up ends with -501 and the
// loader's lines; a configured name is the only library tried.
TEST(ActiveSetInit, MissingEngineLibraryEndsWithMinus501) {
  struct Case {
    int engine;
    const char *configured;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {ZV_ACT_LPSOLVER_CPLEX, nullptr,
       {"\nERROR: Failed to load CPLEX library, error '",
        "'.\n       Tried libcplex12100.so, libcplex1290.so, libcplex1280.so\n"}},
      {ZV_ACT_LPSOLVER_XPRESS, nullptr,
       {"\nERROR: Failed to load XPRESS library, error '", "'.\n       Tried libxprs.so\n"}},
      {ZV_ACT_LPSOLVER_CPLEX, "/nonexistent/libmine.so",
       {"\nERROR: Failed to load CPLEX library '/nonexistent/libmine.so', error '/nonexistent/libmine.so"}},
      {ZV_ACT_LPSOLVER_XPRESS, "/nonexistent/libmine.so",
       {"\nERROR: Failed to load XPRESS library '/nonexistent/libmine.so', error '/nonexistent/libmine.so"}},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    buildHs071(zc.get());
    if (c.configured != nullptr) {
      const int param = c.engine == ZV_ACT_LPSOLVER_CPLEX ? ZV_PARAM_CPLEXLIB : ZV_PARAM_XPRESSLIB;
      ASSERT_EQ(ZV_set_char_param(zc.get(), param, c.configured), 0);
    }
    zvtest::OutputCapture out(zc.get());
    const InitResult r = initOnSolve(zc.get(), {{ZV_PARAM_ACT_LPSOLVER, c.engine}, {ZV_PARAM_OUTLEV, 1}});
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.returnCode, -501);
    for (const std::string &line : c.lines) EXPECT_NE(out.text().find(line), std::string::npos) << out.text();
    if (c.configured != nullptr) {
      EXPECT_EQ(out.text().find("Tried"), std::string::npos) << out.text();
    }
  }
}

}  // namespace
