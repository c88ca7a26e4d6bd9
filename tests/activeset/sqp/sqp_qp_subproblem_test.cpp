// The QP subproblem of the SQP method on real solves: the test routine runs
// in the active-set slot after activeSetInit and the SQP set-up of the start
// point, and inspects the nested instance the QP is loaded into, the QP data
// of the feasibility phase, and the fall-back from the QP step to the LP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "activeset/active_set_init.h"
#include "activeset/active_set_solve.h"
#include "activeset/active_set_state.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/sqp/qp_subproblem.h"
#include "activeset/sqp/sqp_step.h"
#include "eval/eval_callback.h"
#include "context/model_instance.h"
#include "lp/lp_subproblem.h"
#include "support/algorithm_slot.h"
#include "support/interior_outcome.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;
using I = std::vector<int>;
using IntSettings = std::vector<std::pair<int, int>>;
using Body = std::function<void(ZV_context *, ActiveSetState &)>;

// Solves the model by SQP with `body` run after activeSetInit and the SQP
// set-up of the start point; nested active-set solves run the method. The
// solve's code; *ran tells whether the body ran.
int runAtSqpStart(ZV_context *zc, const IntSettings &settings, const Body &body, bool *ran) {
  for (const auto &s : IntSettings{{ZV_PARAM_PRESOLVE, 0}, {ZV_PARAM_OUTLEV, 0}, {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP}}) {
    EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  }
  for (const auto &s : settings) EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  *ran = false;
  zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&](ZV_context *c) {
    if (c->isSqpQpSubproblem != 0) {
      activeSetRun(c, 0);
      return;
    }
    if (activeSetInit(c) != 1) return;
    ActiveSetState &as = *c->activeSetState;
    decideSqpIteration(c, as);
    ASSERT_EQ(as.sqpQpStep, 1);
    ASSERT_EQ(sqpSetUp(c, as), 0);
    setupLpSubproblem(c, as.lpPenaltyMode);
    *ran = true;
    body(c, as);
  });
  return ZV_solve(zc);
}

// min x0^2 + x1^2  s.t.  1 <= x0 + x1 <= 2,  x free, from `start`.
void buildFreeQp(ZV_context *zc, const V &start) {
  zvtest::variables(zc, {-1e20, -1e20}, {1e20, 1e20}, start);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, I{0, 1}.data(), I{0, 1}.data(), V{1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1, 1});
}

// The nested instance takes the BLAS back end the outer solve resolved, not
// its option: a run-time library option without a library fell back to the
// built-in BLAS once, with one warning, and the nested QP does not repeat it.
TEST(SqpQpSubproblem, NestedInstanceTakesTheResolvedBlasSelection) {
  const struct {
    int option, selection;
  } cases[] = {{ZV_BLASOPTION_AUTO, ZV_BLASOPTION_INTEL}, {ZV_BLASOPTION_DYNAMIC, ZV_BLASOPTION_ZORVAN}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option);
    zvtest::ContextFixture ctx;
    zvtest::buildHs071(ctx.get());
    bool ran = false;
    runAtSqpStart(ctx.get(), {{ZV_PARAM_BLASOPTION, c.option}}, [&](ZV_context *zc, ActiveSetState &as) {
      EXPECT_EQ(zc->blasSelection, c.selection);
      QpSubproblemRecord record;
      record.nRows = as.lpRows;
      ZV_context *sub = newQpSubSolver(zc, &record);
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub->blasSelection, c.selection);
      EXPECT_EQ(sub->options.blasoption, c.selection);
      ZV_free(&sub);
    }, &ran);
    EXPECT_TRUE(ran);
  }
}

const EvalCallback *onlyCallback(const ZV_context *sub) {
  EXPECT_EQ(sub->model->nCallbacks, 1);
  return sub->model->nCallbacks == 1 ? sub->model->callbacks[0] : nullptr;
}

TEST(SqpQpSubproblem, NestedInstanceSettingsFollowTheOuterHessian) {
  struct Case {
    int hessopt, nestedHessopt, nestedAlgorithm;
  };
  const Case cases[] = {
      {ZV_HESSOPT_EXACT, ZV_HESSOPT_EXACT, ZV_ALG_BAR_DIRECT},
      {ZV_HESSOPT_BFGS, ZV_HESSOPT_EXACT, ZV_ALG_ACT_CG},
      {ZV_HESSOPT_LBFGS, ZV_HESSOPT_PRODUCT, ZV_ALG_ACT_CG},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hessopt);
    zvtest::ContextFixture ctx;
    zvtest::buildHs071(ctx.get());
    ASSERT_EQ(ZV_set_double_param(ctx.get(), ZV_PARAM_MAXTIME, 50.0), 0);
    bool ran = false;
    runAtSqpStart(ctx.get(), {{ZV_PARAM_HESSOPT, c.hessopt}}, [&](ZV_context *zc, ActiveSetState &as) {
      QpSubproblemRecord record;
      record.nRows = as.lpRows;
      ZV_context *sub = newQpSubSolver(zc, &record);
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub->cloneKind, CLONE_SQP_QP);
      EXPECT_EQ(sub->isSqpQpSubproblem, 1);
      const SolverOptions &o = sub->options;
      EXPECT_EQ(o.outlev, 4);
      EXPECT_EQ(o.maxit, 100);
      EXPECT_EQ(o.feastol, 1e-8);
      EXPECT_EQ(o.feastol_abs, 1e-8);
      EXPECT_EQ(o.scale, 0);
      EXPECT_EQ(o.bar_maxcrossit, 1);
      EXPECT_EQ(o.bar_linsys, 1);
      EXPECT_EQ(o.hessopt, c.nestedHessopt);
      EXPECT_EQ(o.nlp_algorithm, c.nestedAlgorithm);
      EXPECT_GE(o.opttol_abs, 1e-8);
      EXPECT_LE(o.opttol_abs, 1e-6);
      // What is left of the outer limit.
      EXPECT_GT(o.maxtime, 40.0);
      EXPECT_LE(o.maxtime, 50.0);
      EXPECT_LE(o.maxtime_real, 50.0);
      ZV_free(&sub);
    }, &ran);
    EXPECT_TRUE(ran);
  }
}

TEST(SqpQpSubproblem, BoundsBeyondTheRangeReachTheNestedInstanceAtTheRange) {
  zvtest::ContextFixture ctx;
  buildFreeQp(ctx.get(), {3, 3});
  bool ran = false;
  runAtSqpStart(ctx.get(), {}, [](ZV_context *zc, ActiveSetState &as) {
    SqpQpProblem p;
    buildSqpQpProblem(zc, p);
    ASSERT_EQ(p.data.nCols, 4);  // two steps and the elastic columns of the two rows of the range
    p.lo[0] = -1e25;
    p.up[1] = 1e25;
    p.up[0] = 0.5;
    QpSubproblemRecord record;
    int rc = 0;
    ZV_context *sub = prepareQpSubSolver(zc, p.data, record, as.lpStep, &rc);
    ASSERT_NE(sub, nullptr) << rc;
    EXPECT_EQ(sub->app_xLoBnds[0], -1e20);
    EXPECT_EQ(sub->app_xUpBnds[1], 1e20);
    EXPECT_EQ(sub->app_xUpBnds[0], 0.5);
    EXPECT_EQ(sub->app_xLoBnds[2], 0.0);
    EXPECT_EQ(sub->objType, QP_LOAD_QP);
    const EvalCallback *cb = onlyCallback(sub);
    ASSERT_NE(cb, nullptr);
    // Both squares and the elastic columns' 1e-8.
    EXPECT_EQ(cb->nHessNnz, 4);
    EXPECT_EQ(std::count(sub->app_xLinear, sub->app_xLinear + 4, 0), 4);
    releaseQpSubSolver(&sub, record);
  }, &ran);
  EXPECT_TRUE(ran);
}

TEST(SqpQpSubproblem, FeasibilityPhaseSolvesAnLpInTheStepBox) {
  zvtest::ContextFixture ctx;
  buildFreeQp(ctx.get(), {3, 3});
  bool ran = false;
  runAtSqpStart(ctx.get(), {}, [](ZV_context *zc, ActiveSetState &as) {
    as.steeringPhase = 2;
    as.lp.objectiveKind = LP_OBJECTIVE_FEASIBILITY;
    SqpQpProblem p;
    buildSqpQpProblem(zc, p);
    EXPECT_EQ(p.data.nnzH, 0);
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(p.lo[j], -1000.0);
      EXPECT_EQ(p.up[j], 1000.0);
    }
    for (int j = 2; j < 4; ++j) {
      EXPECT_EQ(p.lo[j], 0.0);
      EXPECT_GT(p.up[j], 1e20);
    }
    QpSubproblemRecord record;
    int rc = 0;
    ZV_context *sub = prepareQpSubSolver(zc, p.data, record, as.lpStep, &rc);
    ASSERT_NE(sub, nullptr) << rc;
    EXPECT_EQ(sub->objType, QP_LOAD_LP);
    const EvalCallback *cb = onlyCallback(sub);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->nHessNnz, 0);
    EXPECT_EQ(std::count(sub->app_xLinear, sub->app_xLinear + 4, 1), 4);
    releaseQpSubSolver(&sub, record);
  }, &ran);
  EXPECT_TRUE(ran);
}

// A QP step that does not descend, and a nested solve that fails (an outer
// Hessian the QP cannot be formed with), both give way to the LP of the
// iteration in the same call, with the penalty of the iteration start.
TEST(SqpQpSubproblem, NonDescentOrFailedQpGivesWayToTheLp) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failed nested solve" : "slope not negative");
    zvtest::ContextFixture ctx;
    buildFreeQp(ctx.get(), {0.75, 0.75});
    bool ran = false;
    runAtSqpStart(ctx.get(), {}, [failing](ZV_context *zc, ActiveSetState &as) {
      if (failing) {
        zc->resolvedHessopt = ZV_HESSOPT_PRODUCT;
      } else {
        // A feasible point and no cost: the QP step is 0.
        std::fill(as.gradient, as.gradient + zc->pre_n, 0.0);
        setupLpSubproblem(zc, as.lpPenaltyMode);
      }
      as.penaltyAtStart = zc->penaltyParam;
      zc->penaltyParam *= 10.0;
      as.lpSolveCount = 1;
      solveLpSubproblem(zc);
      if (failing) {
        EXPECT_LE(as.sqp.lastResult, -500);
        zc->resolvedHessopt = ZV_HESSOPT_EXACT;
      } else {
        EXPECT_EQ(as.sqp.lastResult, 0);
      }
      EXPECT_EQ(as.sqpQpStep, 0);
      EXPECT_EQ(as.lp.iterQpSolves, 1);
      EXPECT_EQ(as.lp.iterLpSolves, 1);
      EXPECT_EQ(as.lp.status, LP_STATUS_OPTIMAL);
      EXPECT_EQ(zc->penaltyParam, as.penaltyAtStart);
    }, &ran);
    EXPECT_TRUE(ran);
  }
}

// The shift of the QP's diagonal: the first signal of negative curvature
// takes the iterate's error (below 1e-3), later ones grow it sixfold, an
// iterate without a signal cuts it tenfold, and after more than six rises
// that follow a cut it is no longer cut. Elastic columns keep their 1e-8.
TEST(SqpQpSubproblem, ConvexificationShiftFollowsTheNestedCurvature) {
  zvtest::ContextFixture ctx;
  zvtest::buildHs071(ctx.get());
  zvtest::ContextFixture nested;
  nested.get()->resolvedAlgorithm = ZV_ALG_ACT_CG;
  ActiveSetState &nestedState = *ensureActiveSetState(nested.get());
  bool ran = false;
  runAtSqpStart(ctx.get(), {}, [&](ZV_context *zc, ActiveSetState &as) {
    as.feasError = 1e-5;
    as.optError = 2e-5;
    SqpQpProblem p;
    buildSqpQpProblem(zc, p);
    QpSubproblemRecord record;
    record.outer = zc;
    record.nCols = p.data.nCols;
    record.nnzH = p.data.nnzH;
    record.hessFirst = p.data.hessFirst;
    record.hessSecond = p.data.hessSecond;
    record.hessValues = p.data.hessValues;
    as.sqp.shiftDecreased = 1;  // as every QP solve starts
    const auto iterate = [&](bool signal) {
      nestedState.eqpStatus = signal ? 3 : 0;
      EXPECT_EQ(qpNewPointCallback(nested.get(), nullptr, nullptr, &record), 0);
      return as.sqp.shift;
    };
    EXPECT_DOUBLE_EQ(iterate(true), 2e-5);
    EXPECT_DOUBLE_EQ(iterate(true), 1.2e-4);
    EXPECT_DOUBLE_EQ(iterate(false), 1.2e-5);
    EXPECT_DOUBLE_EQ(iterate(true), 7.2e-5);
    const SqpQpData &s = as.sqp;
    for (int64_t k = 0; k < p.data.nnzH; ++k) {
      const bool diagonal = record.hessFirst[k] == record.hessSecond[k] && k < s.baseHessNnz;
      EXPECT_DOUBLE_EQ(record.hessValues[k], k < s.baseHessNnz ? s.hessValues[k] + (diagonal ? 7.2e-5 : 0.0) : 1e-8)
          << k;
    }
    while (s.shiftOscillations <= 6) {
      iterate(false);
      iterate(true);
    }
    const double kept = s.shift;
    EXPECT_EQ(iterate(false), kept);
    // Quasi-Newton Hessians are left alone.
    zc->resolvedHessopt = ZV_HESSOPT_BFGS;
    EXPECT_EQ(iterate(true), kept);
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  }, &ran);
  EXPECT_TRUE(ran);
}

TEST(SqpQpSubproblem, OnlyTheNestedSolverKindIsBuilt) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  zvtest::buildHs071(ctx.get());
  bool ran = false;
  runAtSqpStart(ctx.get(), {{ZV_PARAM_OUTLEV, 1}}, [](ZV_context *zc, ActiveSetState &) {
    SqpQpProblem p;
    buildSqpQpProblem(zc, p);
    const int32_t cells = p.data.nCols + p.data.nRows;
    std::vector<int32_t> basis(cells, -7);
    V x(cells, 0.25), rows(cells, 0.5), cols(cells, 0.75);
    for (int kind : {0, 2, 3}) {
      QpSubproblemOut result;
      result.basis = basis.data();
      result.x = x.data();
      result.rowMultipliers = rows.data();
      result.colMultipliers = cols.data();
      EXPECT_EQ(solveQpSubproblem(zc, kind, p.data, result), -1) << kind;
    }
    EXPECT_EQ(basis, std::vector<int32_t>(cells, -7));
    EXPECT_EQ(x, V(cells, 0.25));
    EXPECT_EQ(rows, V(cells, 0.5));
    EXPECT_EQ(cols, V(cells, 0.75));
  }, &ran);
  EXPECT_TRUE(ran);
  EXPECT_NE(out.text().find("BAD QP SOLVER!\n"), std::string::npos) << out.text();
}

// min (x - 1)^2  s.t.  x >= -i for i = 1 .. m.
void buildManyRows(ZV_context *zc, int m) {
  zvtest::variables(zc, {-1e20}, {1e20}, {0});
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{0}.data(), I{0}.data(), V{1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, I{0}.data(), V{-2}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  for (int i = 0; i < m; ++i) {
    ASSERT_EQ(ZV_set_con_lobnd(zc, i, -1.0 - i), 0);
    zvtest::linearRow(zc, i, {0}, {1});
  }
}

TEST(SqpQpSubproblem, ElasticColumnsOnlyBelowAThousandRows) {
  for (int m : {999, 1000}) {
    SCOPED_TRACE(m);
    zvtest::ContextFixture ctx;
    buildManyRows(ctx.get(), m);
    bool ran = false;
    runAtSqpStart(ctx.get(), {}, [m](ZV_context *zc, ActiveSetState &as) {
      EXPECT_EQ(as.penaltyColsAllowed, m < 1000 ? 1 : 0);
      EXPECT_EQ(as.lpCols, zc->pre_n + (m < 1000 ? m : 0));
    }, &ran);
    EXPECT_TRUE(ran);
  }
}

void recordShift(ZV_context *zc, const double *, const double *, void *user) {
  double *largest = static_cast<double *>(user);
  *largest = std::max(*largest, zc->activeSetState->sqp.shift);
}

// The exact Hessian of HS071 is not positive definite at the start: the QP
// is convexified on the way, and the solve still ends at the minimum. The
// nested solves write their logs with mip_outsub (with the debug timers on).
TEST(SqpQpSubproblem, Hs071ConvexifiesItsQpAndReachesTheMinimum) {
  zvtest::ScratchDir dir;
  zvtest::ContextFixture ctx;
  zvtest::buildHs071(ctx.get());
  ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP), 0);
  ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_OUTLEV, 1), 0);
  ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_MIP_OUTSUB, ZV_MIP_OUTSUB_YES), 0);
  ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  ASSERT_EQ(ZV_set_char_param(ctx.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  double largestShift = 0.0;
  ctx.get()->iterationHook = recordShift;
  ctx.get()->iterationHookUserParams = &largestShift;
  ASSERT_EQ(ZV_solve(ctx.get()), 0);
  double f = 0.0;
  V x(4), lambda(6);
  int status = 0;
  ZV_get_solution(ctx.get(), &status, &f, x.data(), lambda.data());
  EXPECT_NEAR(f, 17.0140172891563, 1e-6 * 17.0140172891563);
  EXPECT_GT(largestShift, 0.0);
  std::ifstream log(dir.path("zdbg_qp00000.log"));
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("EXIT"), std::string::npos) << text;
}

// The nested QP changes under an active-set solve when its new-point routine
// shifts the Hessian. The routine here does the same to a host objective,
//   f = (x0 - a)^2 + (x1 - 2)^2 + k,   a: 1 -> 3, k: 0 -> 100,
// at its first call: the method goes on from the changed objective's value
// and gradient at the iterate and ends at its minimum (3, 2) with f = 100.
struct ChangingQp {
  double a = 1.0, k = 0.0;
  int newPoints = 0;
};

int changingQpRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  const ChangingQp &q = *static_cast<ChangingQp *>(user);
  const double *x = rq->x;
  switch (rq->evalType) {
    case EVALFC: *rs->obj = (x[0] - q.a) * (x[0] - q.a) + (x[1] - 2) * (x[1] - 2) + q.k; return 0;
    case EVALGA:
      rs->objGrad[0] = 2 * (x[0] - q.a);
      rs->objGrad[1] = 2 * (x[1] - 2);
      return 0;
    case EVALH:
      rs->hess[0] = rs->hess[1] = 2.0 * *rq->sigma;
      return 0;
    case EVALH_NO_F: rs->hess[0] = rs->hess[1] = 0.0; return 0;
    default: return 0;
  }
}

int changeQpAtFirstPoint(ZV_context_ptr, const double *, const double *, void *user) {
  ChangingQp &q = *static_cast<ChangingQp *>(user);
  if (q.newPoints++ == 0) {
    q.a = 3.0;
    q.k = 100.0;
  }
  return 0;
}

TEST(SqpQpSubproblem, NestedActiveSetSolveFollowsTheQpItsNewPointRoutineChanged) {
  zvtest::ContextFixture ctx;
  ZV_context *zc = ctx.get();
  ChangingQp qp;
  zvtest::variables(zc, {-10, -10}, {10, 10}, {0, 0});
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 10.0), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1, 1});
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, changingQpRoutine, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 2, I{0, 1}.data(), 0, nullptr, nullptr, changingQpRoutine), 0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 2, I{0, 1}.data(), I{0, 1}.data(), changingQpRoutine), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, &qp), 0);
  ASSERT_EQ(ZV_set_newpt_callback(zc, changeQpAtFirstPoint, &qp), 0);
  for (const auto &s : IntSettings{{ZV_PARAM_PRESOLVE, 0}, {ZV_PARAM_OUTLEV, 0},
                                   {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}}) {
    ASSERT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  }
  zc->isSqpQpSubproblem = 1;
  const zvtest::SolutionRead r = zvtest::solveAndRead(zc);
  ASSERT_GT(qp.newPoints, 1);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NEAR(r.x[0], 3.0, 1e-6);
  EXPECT_NEAR(r.x[1], 2.0, 1e-6);
  EXPECT_NEAR(r.f, 100.0, 1e-6);
}

}  // namespace
