// The presolve road with default options: a model no technique can reduce
// gives the same presolved problem and the same evaluations as presolve 0;
// a model without constraints and an improving free direction stops with
// the unboundedness codes and the error record.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "context/clone.h"
#include "context/model_instance.h"
#include "eval/dispatchers.h"
#include "eval/eval_callback.h"
#include "options/option_resolve.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;

// c0 = x0 x2 + 5 x3 from the host (x3 declared linear).
int productRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  if (rq->evalType == EVALFC) {
    rs->c[0] = x[0] * x[2] + 5.0 * x[3];
    return 0;
  }
  rs->jac[0] = x[2];
  rs->jac[1] = x[0];
  rs->jac[2] = 5.0;
  return 0;
}

// min 2 x0 + x1^2 + 1.5
// s.t. c0: x0 x2 + 5 x3 + 3 x1 >= -1      (host routine with a linear part)
//      c1: 1 <= x0 + 2 x1 <= 3            (split into two rows)
//      c2: x0^2 + x1 + 4 <= 8             (quadratic with a constant)
// -5 <= x0 <= 3, 0 <= x1 <= 4, x2 free, 0 <= x3 <= 4 (bounds that c1 does
// not tighten).
void buildIrreducibleModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V{-5.0, 0.0, -DBL_MAX, 0.0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V{3.0, 4.0, DBL_MAX, 4.0}.data()), 0);
  ASSERT_EQ(ZV_set_var_properties_all(zc, I{0, 0, 0, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnds_all(zc, V{-1.0, 1.0, -DBL_MAX}.data()), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, V{DBL_MAX, 3.0, 8.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, I{0}.data(), V{2.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{1}.data(), I{1}.data(), V{1.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 1.5), 0);
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 4, I{0, 1, 1, 2}.data(), I{1, 0, 1, 1}.data(), V{3.0, 1.0, 2.0, 1.0}.data()),
            0);
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc, 1, I{2}.data(), I{0}.data(), I{0}.data(), V{1.0}.data()), 0);
  ASSERT_EQ(ZV_add_con_constant(zc, 2, 4.0), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 0, 1, I{0}.data(), productRoutine, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 0, nullptr, 3, I{0, 0, 0}.data(), I{0, 2, 3}.data(), productRoutine), 0);
  ASSERT_EQ(ZV_set_cb_gradopt(zc, cb, ZV_GRADOPT_EXACT), 0);
}

// What a solve does before its presolve: model prepared, options resolved,
// the functions and first derivatives evaluated at the start point.
void prepareAndEvaluateStart(ZV_context *zc, const V &x) {
  prepareModel(zc);
  zc->model->anyExactGradient = 1;
  zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  resolvePresolveOptions(zc, 0);
  setValues(zc->app_x, x);
  EvalArraySet arrays = getEvalArrays(zc);
  ASSERT_EQ(evalCode(ZvEvaluateFC(zc, arrays, nullptr, 1, 0, 0)), 0);
  ASSERT_EQ(evalCode(ZvEvaluateGA(zc, arrays, nullptr, nullptr, nullptr, nullptr, 1, 0, 0)), 1);
}

// The distance of a value from a side, or a mark for an infinite side.
double slack(double value, double side) { return std::fabs(side) >= 1e20 ? 1e300 : value - side; }

struct Evaluated {
  double f;
  V c, objGrad, jac, appObjGrad, appJac;
};

Evaluated evaluateAlgorithmSpace(ZV_context *zc, const V &x) {
  setValues(zc->app_x, x);
  EvalArraySet arrays = getEvalArrays(zc);
  EXPECT_EQ(evalCode(evalFCGA(zc, arrays, nullptr, 0, 1, 1, 0)), 0);
  return Evaluated{zc->pre_f,
                   asVector(zc->pre_c, zc->pre_m),
                   asVector(zc->pre_objGrad, zc->pre_n),
                   asVector(zc->pre_jac, zc->pre_nnzJ),
                   asVector(zc->app_objGrad, zc->app_n),
                   asVector(zc->app_jac, zc->app_nnzJ)};
}

TEST(PresolveOn, IrreducibleModelGivesThePresolvedProblemOfPresolveOff) {
  zvtest::ContextFixture on, off;
  off->options.presolve = 0;
  const V start{0.5, 1.0, -2.0, 3.0};
  for (ZV_context *zc : {on.get(), off.get()}) {
    buildIrreducibleModel(zc);
    prepareAndEvaluateStart(zc, start);
  }
  ASSERT_NE(on->evalLinearRecord, nullptr);
  ASSERT_EQ(on->evalLinearRecord->count, 1);  // the host's constant 5 x3
  zvtest::OutputCapture out(on.get());
  ASSERT_EQ(presolveAnalyze(on.get()), 1);
  ASSERT_EQ(presolveAnalyze(off.get()), 1);
  EXPECT_NE(out.text().find("Zorvan presolve eliminated 0 variables and 0 constraints.\n"), std::string::npos);
  ASSERT_NE(on->presolveData, nullptr);
  ASSERT_NE(on->presolveLinearTerms, nullptr);
  EXPECT_EQ(off->presolveData, nullptr);
  EXPECT_EQ(on->presolveData->rowMatrix, nullptr);  // the working part is released

  ASSERT_EQ(on->pre_n, off->pre_n);
  ASSERT_EQ(on->pre_m, off->pre_m);
  ASSERT_EQ(on->pre_m, 4);
  ASSERT_EQ(on->pre_nnzJ, off->pre_nnzJ);
  EXPECT_EQ(on->pre_nnzJBase, off->pre_nnzJBase);
  EXPECT_EQ(asVector(on->pre_xLoBnds, 4), asVector(off->pre_xLoBnds, 4));
  EXPECT_EQ(asVector(on->pre_xUpBnds, 4), asVector(off->pre_xUpBnds, 4));
  EXPECT_EQ(asVector(on->pre_jacIndexCons, on->pre_nnzJ), asVector(off->pre_jacIndexCons, off->pre_nnzJ));
  EXPECT_EQ(asVector(on->pre_jacIndexVars, on->pre_nnzJ), asVector(off->pre_jacIndexVars, off->pre_nnzJ));
  EXPECT_EQ(asVector(on->pre_cCompanionRow, 4), asVector(off->pre_cCompanionRow, 4));
  EXPECT_EQ(asVector(on->pre_cType, 4), asVector(off->pre_cType, 4));
  ASSERT_EQ(on->pre_nnzH, off->pre_nnzH);
  EXPECT_EQ(asVector(on->pre_hessIndexVars1, on->pre_nnzH), asVector(off->pre_hessIndexVars1, off->pre_nnzH));
  EXPECT_EQ(on->pre_isLinear, off->pre_isLinear);

  // Values, sides and derivatives agree at points away from the start; the
  // application arrays hold the full derivatives on both roads.
  for (const V &x : {V{0.5, 1.0, -2.0, 3.0}, V{-1.25, 2.5, 0.75, 1.0}}) {
    SCOPED_TRACE(testing::Message() << "x0 = " << x[0]);
    const Evaluated a = evaluateAlgorithmSpace(on.get(), x), b = evaluateAlgorithmSpace(off.get(), x);
    EXPECT_DOUBLE_EQ(a.f, b.f);
    EXPECT_DOUBLE_EQ(a.f, 2.0 * x[0] + x[1] * x[1] + 1.5);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(slack(a.c[i], on->pre_cLoBnds[i]), slack(b.c[i], off->pre_cLoBnds[i]), 1e-12) << "row " << i;
      EXPECT_NEAR(slack(a.c[i], on->pre_cUpBnds[i]), slack(b.c[i], off->pre_cUpBnds[i]), 1e-12) << "row " << i;
    }
    for (int32_t j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(a.objGrad[j], b.objGrad[j]) << "variable " << j;
    for (size_t k = 0; k < a.jac.size(); ++k) EXPECT_DOUBLE_EQ(a.jac[k], b.jac[k]) << "entry " << k;
    EXPECT_EQ(a.appObjGrad, b.appObjGrad);
    EXPECT_EQ(a.appJac, b.appJac);
  }
}

TEST(PresolveOn, LogsThePassesAndTheSummaryAtDebugLevelOne) {
  zvtest::ContextFixture zc;
  zc->options.presolve_dbg = 1;
  buildIrreducibleModel(zc.get());
  prepareAndEvaluateStart(zc.get(), {0.5, 1.0, -2.0, 3.0});
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(presolveAnalyze(zc.get()), 1);
  const std::string text = out.text();
  for (const char *line :
       {"Presolve starting operations:\n", "Presolve pass 0/10 starting (n=4, m=4)\n",
        "Presolve pass 0/10: Total Ops = 0 / Pass Ops = 0\n", "Presolve final operations:\n", "Presolve Summary:\n",
        "  Fixed variables:         0 (0.00s)\n", "  Dual fixed ineq:         0\n", "Presolve time: "}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // A pass that adds nothing ends the loop.
  EXPECT_EQ(text.find("Presolve pass 1/10"), std::string::npos);
  EXPECT_EQ(zc->presolveData->opsTotal, 0);
}

TEST(PresolveOn, ModelWithoutConstraintsStopsOnAnImprovingFreeVariable) {
  struct Case {
    const char *name;
    int goal;
    V lo, up, coefs;
    bool pair;  // x2, x3 form a complementarity pair
    int code, index;
  };
  const double inf = DBL_MAX;
  const std::vector<Case> cases{
      {"minimise, free below", 0, {0.0, -inf, 0, 0}, {inf, 7.0, 1, 1}, {1.0, 1.0, 0, 0}, false, -300, 1},
      {"minimise, free above", 0, {0.0, 0.0, 0, 0}, {inf, inf, 1, 1}, {1.0, -2.0, 0, 0}, false, -300, 1},
      {"maximise, free above", 1, {-inf, 0.0, 0, 0}, {0.0, inf, 1, 1}, {1.0, 1.0, 0, 0}, false, -300, 1},
      {"with a pair", 0, {0.0, -inf, 0, 0}, {inf, 7.0, 1, 1}, {1.0, 1.0, 0, 0}, true, -301, 1},
      {"bounded", 0, {0.0, 0.0, 0, 0}, {inf, inf, 1, 1}, {1.0, 1.0, 0, 0}, false, 1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), 4, nullptr), 0);
    ASSERT_EQ(ZV_set_var_lobnds_all(zc.get(), c.lo.data()), 0);
    ASSERT_EQ(ZV_set_var_upbnds_all(zc.get(), c.up.data()), 0);
    ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 4, I{0, 1, 2, 3}.data(), c.coefs.data()), 0);
    ASSERT_EQ(ZV_set_obj_goal(zc.get(), c.goal), 0);
    if (c.pair) {
      ASSERT_EQ(ZV_add_compcon(zc.get(), ZV_CCTYPE_VAR, 2, 3, nullptr), 0);
    }
    prepareModel(zc.get());
    resolvePresolveOptions(zc.get(), 1);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(presolveAnalyze(zc.get()), c.code);
    int component = 7, index = 7, error = 7;
    double violation = 7.0;
    const int failed = ZV_get_presolve_error(zc.get(), &component, &index, &error, &violation);
    if (c.code == 1) {
      EXPECT_EQ(failed, 0);
      EXPECT_EQ(error, 0);
      EXPECT_EQ(zc->presolveDone, 1);
      continue;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(component, 1);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(violation, 0.0);
    EXPECT_EQ(zc->presolveDone, 0);
    EXPECT_EQ(zc->presolveData->rowMatrix, nullptr);
    EXPECT_NE(out.text().find("ERROR: Unbounded variable deduced from presolve.\n       Variable x[1] appearing "
                              "linearly in the objective is unbounded.\n"),
              std::string::npos);
    EXPECT_EQ(out.text().find("Problem is unbounded if feasible.") != std::string::npos, c.code == -301);
  }
}

TEST(PresolveOn, WithoutPassesTheFinalOperationsStillRun) {
  zvtest::ContextFixture zc;
  zc->options.presolve_dbg = 1;
  zc->options.presolve_passes = 0;
  buildIrreducibleModel(zc.get());
  prepareAndEvaluateStart(zc.get(), {0.5, 1.0, -2.0, 3.0});
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(presolveAnalyze(zc.get()), 1);
  EXPECT_EQ(out.text().find("Presolve pass"), std::string::npos);
  EXPECT_NE(out.text().find("Presolve final operations:\n"), std::string::npos);
}

// A node context presolves from its parent's copied data: its own bounds
// are intersected with the deduced ones, and crossing bounds end it.
TEST(PresolveOn, WarmStartTakesInTheNodeBounds) {
  zvtest::ContextFixture parent;
  zvtest::buildSmallLp(parent.get());
  prepareModel(parent.get());
  ASSERT_EQ(presolveAnalyze(parent.get()), 1);
  parent->app_xUpPresolve[0] = 2.0;  // as if deduced
  for (const double nodeLower : {1.0, 5.0}) {
    SCOPED_TRACE(testing::Message() << "node lower bound " << nodeLower);
    ZV_context *node = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(copyModelAndParams(parent.get(), node, 1, 1, 1), 0);
    node->presolveWarmStart = 1;
    node->presolveDone = 0;
    node->options.presolve_dbg = 1;
    node->app_xLoBnds[0] = nodeLower;
    std::string text;
    int rc = 0;
    {
      zvtest::OutputCapture out(node);
      rc = presolveAnalyze(node);
      text = out.text();
    }
    const std::string warm =
        "Presolve warmstarting from " + std::to_string(parent->presolveData->opsTotal) + " previous ops:\n";
    EXPECT_NE(text.find(warm), std::string::npos) << text;
    int component = 0, index = 0, error = 0;
    double violation = 0.0;
    ZV_get_presolve_error(node, &component, &index, &error, &violation);
    if (nodeLower < 2.0) {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(node->pre_xLoBnds[0], nodeLower);
      EXPECT_EQ(node->pre_xUpBnds[0], 2.0);
      EXPECT_EQ(error, 0);
    } else {
      EXPECT_EQ(rc, -205);
      EXPECT_EQ(component, 1);
      EXPECT_EQ(index, 0);
      EXPECT_EQ(error, -205);
      EXPECT_EQ(violation, 3.0);
      EXPECT_NE(text.find("ERROR: Infeasible variable bound deduced from presolve.\n"), std::string::npos);
    }
    EXPECT_EQ(ZV_free(&node), 0);
  }
}

// A cut added to a node over a variable that the parent's presolve fixed
// and removed: a warm start would drop that variable's part of the row, so
// the node presolves afresh and the cut x0 + x2 <= 3 becomes x0 <= 1.
TEST(PresolveOn, ANodeWhoseCutUsesARemovedVariablePresolvesAfresh) {
  zvtest::ContextFixture parent;
  buildModel(parent.get(), Model{{0, 0, 2}, {10, 10, 2}, {{{1, 1, 1}, -1e30, 8.0}}, {}, {}, false, {-1, -1, 0}});
  prepareModel(parent.get());
  ASSERT_EQ(presolveAnalyze(parent.get()), 1);
  ASSERT_NE(parent->app_xPresolveRemoved[2], 0);
  ZV_context *node = warmNodeOf(parent.get(), 3, 1);
  ASSERT_NE(node, nullptr);
  node->options.presolve_dbg = 1;
  int cut = -1;
  ASSERT_EQ(ZV_add_con(node, &cut), 0);
  ASSERT_EQ(ZV_set_con_upbnd(node, cut, 3.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(node, cut, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(node, cut, 2, 1.0), 0);
  prepareModel(node);
  updatePresolveRowMatrix(node);
  std::string text;
  {
    zvtest::OutputCapture out(node);
    ASSERT_EQ(presolveAnalyze(node), 1);
    text = out.text();
  }
  EXPECT_EQ(text.find("Presolve warmstarting"), std::string::npos) << text;
  EXPECT_EQ(node->presolveWarmStart, 0);
  const int32_t row = node->app_cPresolveIndex[cut];
  const double up = row >= 0 ? node->pre_cUpBnds[row] : node->pre_xUpBnds[node->app_xPresolveMap[0]];
  EXPECT_EQ(up, 1.0);
  EXPECT_EQ(ZV_free(&node), 0);
}

// 2 x0 + x2 = 4 with x0 in [0, 1] and x2 in [0, 2] fixes x0 at 1, and so
// x0's complementarity partner x1 at 0, which x1 in [0.5, 10] does not
// allow: a first solve and a re-solve of a node alike end in presolve with
// the variable's infeasibility in the error record.
TEST(PresolveOn, ADeducedComplementarityPartnerOutsideItsBoundsIsInfeasible) {
  for (const int32_t mode : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "sub-problem mode " << mode);
    zvtest::ContextFixture zc;
    buildModel(zc.get(), Model{{0, 0.5, 0}, {1, 10, 2}, {{{2, 0, 1}, 4, 4}}, {}, {}, true, {1, 1, 1}});
    zc->subproblemMode = mode;
    prepareModel(zc.get());
    resolvePresolveOptions(zc.get(), 0);
    EXPECT_EQ(presolveAnalyze(zc.get()), -205);
    expectPresolveError(zc.get(), 1, 1, -205, 0.5);
  }
}

}  // namespace
}  // namespace presolvetest
