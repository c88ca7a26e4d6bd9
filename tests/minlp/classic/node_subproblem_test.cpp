// The frame of a node's continuous subproblem on the callback MIQP: the
// clone and its options per kind, the time limits, the solve with its
// model-space results, the output routing and the host's node callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_fixtures.h"
#include "linalg/timers.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

// Exercises the life of a branch-and-bound node's continuous subproblem, from building the clone
// through solving, printing and callbacks to clearing it. Tests share a two-node tree, a root and
// its child, on a model with two integer variables and one row. Most set options on the model
// context or flags on a node, call build(), and then inspect the clone or run solve() on it. Order
// matters: options and flags have to be in place before build(), because that is when the clone
// takes them over. A refused build or solve shows up as -600.
constexpr double kTol = 1e-5;

// The defaults describe the plain nonlinear relaxation; a test switches on one flag, or clears
// isNLP for an LP master. Whether the node counts as linear is a separate input, nIsLinear on the
// node itself.
struct Kind {
  int32_t isNLP = 1, nlpf = 0, fixedInt = 0, heur = 0, mpec = 0, sbranch = 0;
};

class NodeSubproblemTest : public ::testing::Test {
 protected:
  // The child is initialised with the root as its parent and the root with none, a difference the
  // cut pool test relies on.
  NodeSubproblemTest() {
    zvtest::buildCallbackMiqp(zc.get());
    if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);  // the MIP solve starts
    root = NODEalloc(zc.get(), kNodeRootId, 0, nullptr, 0);
    NODEinit(zc.get(), root, nullptr, 0, 1, 0);
    child = NODEalloc(zc.get(), 1, 0, nullptr, 0);
    NODEinit(zc.get(), child, root, 0, 1, 0);
  }
  // The child goes first because it was initialised with the root as its parent. Both go before
  // the context they were allocated with, since members such as zc are destroyed after this body
  // has run.
  ~NodeSubproblemTest() override {
    NODEfree(child, 1, 0);
    NODEfree(root, 1, 0);
  }

  // Stands in for a builder: the kind flags, the frame, then the model's
  // context and arrays in the record.
  int32_t build(MINLPnode *node, Kind kind = {}, int32_t printRoot = 0, int32_t subN = 2, int32_t subM = 1) {
    // The flags are inputs of NODEbeginSubproblemSolve, so they are written before the call. Each
    // one is overwritten on every build, so a node reused with another kind keeps nothing from its
    // previous one.
    node->nSubIsNLP = kind.isNLP;
    node->nSubNLPF = kind.nlpf;
    node->nSubFixedInt = kind.fixedInt;
    node->nSubHeur = kind.heur;
    node->nSubMPEC = kind.mpec;
    node->nSubSBranch = kind.sbranch;
    // subN and subM are the subproblem's own sizes and may differ from the model's. On refusal the
    // function leaves here, before pSubRec is dereferenced, as a refused node may have no record.
    if (NODEbeginSubproblemSolve(zc.get(), subN, subM, zc->app_nnzJ, zc->app_nnzH, printRoot, node) != 1) return -600;
    node->pSubRec->pParentCtx = zc.get();
    node->pSubRec->pAppX = node->pAppX;
    node->pSubRec->pAppLambda = node->pAppLambda;
    return 1;
  }

  // Sized for the model, not for the subproblem: two variables, one constraint, and three
  // multipliers, the row's first and then one per variable bound.
  struct Result {
    int32_t rc;
    double obj;
    std::vector<double> x, lambda, c;
  };
  // NODEsolveRelaxation into arrays pre-filled with 7.
  Result solve(MINLPnode *node) {
    // The value 7 is a marker: an entry still holding it after the call was not written, which the
    // LP master test uses to prove that outputs were left alone.
    Result r{0, 0.0, std::vector<double>(2, 7.0), std::vector<double>(3, 7.0), std::vector<double>(1, 7.0)};
    int32_t iters = 0;
    double e[4] = {};
    float evalTime = 0.0f;
    r.rc = NODEsolveRelaxation(node, r.x.data(), r.lambda.data(), &r.obj, r.c.data(), nullptr, &iters, &e[0], &e[1],
                               &e[2], &e[3], &evalTime);
    return r;
  }

  // Moves the start of the mixed-integer solve's timer back by seconds.
  void spend(double seconds) {
    // A failed ASSERT in a helper returns from the helper alone, so the calling test would carry
    // on.
    ASSERT_NE(zc->timers, nullptr);
    // The start is computed from the current time on each call, so repeated calls replace the
    // elapsed time instead of adding to it. The cast drops fractions of a second.
    TimeValue start = wallClockNow();
    start.sec -= static_cast<int64_t>(seconds);
    zc->timers->wallStart[zorvan::kMipSolveWallSlot] = start;
  }

  zvtest::ContextFixture zc;
  MINLPnode *root = nullptr;
  MINLPnode *child = nullptr;
};

TEST_F(NodeSubproblemTest, RelaxationIsAContinuousCloneWithTheModelsTypesSaved) {
  ASSERT_EQ(build(root, {}, 1), 1);
  ZV_context *sub = root->pSubCtx;
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->cloneKind, CLONE_NODE_SUBPROBLEM);
  EXPECT_EQ(sub->userParams, root->pSubRec);
  ASSERT_EQ(sub->app_n, 2);
  for (int j = 0; j < 2; ++j) {
    // A clone without a type array passes as continuous too: the null case is read as 0.
    EXPECT_EQ(sub->app_xType == nullptr ? 0 : sub->app_xType[j], ZVL_VARTYPE_CONTINUOUS);
    ASSERT_NE(sub->app_xTypeSaved, nullptr);
    EXPECT_EQ(sub->app_xTypeSaved[j], ZVL_VARTYPE_INTEGER);
  }
  EXPECT_EQ(root->pSubRec->nAppN, 2);
  EXPECT_EQ(root->pSubRec->nAppM, 1);
  EXPECT_EQ(*root->pSubRec->ppNode, root);

  const Result r = solve(root);
  EXPECT_EQ(r.rc, 0);
  // These numbers agree with minimising (x0 - 2.4)^2 + (x1 - 1.3)^2 subject to x0 + x1 <= 3: both
  // variables give way by 0.35, so the objective is 2 * 0.1225 = 0.245 and the row's multiplier
  // has size 2 * 0.35 = 0.7. The magnitude is compared, so the test does not depend on the sign
  // convention.
  EXPECT_NEAR(r.obj, 0.245, kTol);
  EXPECT_NEAR(r.x[0], 2.05, kTol);
  EXPECT_NEAR(r.x[1], 0.95, kTol);
  EXPECT_NEAR(std::fabs(r.lambda[0]), 0.7, kTol);
  EXPECT_NEAR(r.lambda[1], 0.0, kTol);
  EXPECT_NEAR(r.lambda[2], 0.0, kTol);
  EXPECT_NEAR(r.c[0], 3.0, kTol);
}

// With a row of its own the subproblem's bound multipliers start at m' = 2,
// not at the model's m = 1.
TEST_F(NodeSubproblemTest, BoundMultipliersAreReadFromTheSubproblemsRowCount) {
  ASSERT_EQ(build(child, {}, 0, 2, 2), 1);
  ZV_context *sub = child->pSubCtx;
  ASSERT_EQ(ZV_add_cons(sub, 1, nullptr), 0);
  // The new row x0 - x1 <= 10 stays slack (1.5 - 1.3 = 0.2), so its multiplier is 0. The
  // subproblem's multipliers are then row 0, row 1, x0, x1. Reading the bounds from position 1
  // would put that 0 in lambda[1], where the 1.8 of the active bound x0 <= 1.5 belongs.
  ASSERT_EQ(ZV_set_con_upbnd(sub, 1, 10.0), 0);
  const int vars[] = {0, 1};
  const double coefs[] = {1.0, -1.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(sub, 2, 1, vars, coefs), 0);
  ASSERT_EQ(ZV_set_var_upbnd(sub, 0, 1.5), 0);

  const Result r = solve(child);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 0.81, kTol);
  EXPECT_NEAR(r.x[0], 1.5, kTol);
  EXPECT_NEAR(r.x[1], 1.3, kTol);
  EXPECT_NEAR(r.lambda[0], 0.0, kTol);
  EXPECT_NEAR(std::fabs(r.lambda[1]), 1.8, kTol);  // upper bound of x
  EXPECT_NEAR(r.lambda[2], 0.0, kTol);
  EXPECT_NEAR(r.c[0], 2.8, kTol);
}

// The LP built by hand is min x0 + 2 x1 with x0 + x1 >= 1 and bounds [0, 5], so the cheaper
// variable takes the whole row: x = (1, 0), objective 1. Its rows are not the model's, so the
// marker 7 must survive in lambda and c.
TEST_F(NodeSubproblemTest, LpMasterLeavesMultipliersAndConstraintValuesAlone) {
  Kind master;
  master.isNLP = 0;
  ASSERT_EQ(build(child, master), 1);
  ZV_context *sub = child->pSubCtx;
  EXPECT_EQ(sub->app_n, 0);  // nothing of the model is copied
  ASSERT_EQ(ZV_add_vars(sub, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(sub, std::vector<double>{0.0, 0.0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(sub, std::vector<double>{5.0, 5.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(sub, 2, std::vector<int>{0, 1}.data(), std::vector<double>{1.0, 2.0}.data()), 0);
  ASSERT_EQ(ZV_add_cons(sub, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(sub, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(sub, 2, 0, std::vector<int>{0, 1}.data(), std::vector<double>{1.0, 1.0}.data()),
            0);

  const Result r = solve(child);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 1.0, kTol);
  EXPECT_NEAR(r.x[0], 1.0, kTol);
  EXPECT_NEAR(r.x[1], 0.0, kTol);
  EXPECT_EQ(r.lambda, std::vector<double>(3, 7.0));
  EXPECT_EQ(r.c, std::vector<double>(1, 7.0));
}

// Each row gives a node and kind with the options the clone must end up with. Crossover becomes 5
// for linear nodes and for a root with n' + m' below 3000; otherwise the model's 2 stays. Restarts
// survive at the root alone. Strong branching moves its limit of 7 to the simplex limit on a
// linear node, with maxit 10, and to maxit itself on a nonlinear one.
TEST_F(NodeSubproblemTest, OptionTableByKind) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_BAR_MAXCROSSIT, 2), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_STRONG_MAXIT, 7), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_RESTARTS, 3), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 500), 0);
  struct Case {
    const char *name;
    bool atRoot;
    int32_t isLinear;
    Kind kind;
    int32_t size;  // n' + m'
    int32_t crossit, isRoot, keepInt, restarts, maxit, simplexMaxit, warmStart, msEnable, convex, honorbnds;
  };
  Kind fixedInt, mpec, sbranch, heur;
  fixedInt.fixedInt = 1;
  mpec.mpec = 1;
  sbranch.sbranch = 1;
  heur.heur = 1;
  const SolverOptions &d = zc->options;
  // Taken from the model, so rows that use hb or ws check that the clone inherits the setting,
  // whatever its default is.
  const int32_t hb = d.honorbnds, ws = d.strat_warm_start;
  const Case cases[] = {
      {"small root", true, 0, {}, 2999, 5, 1, 0, 3, 500, 0, ws, 0, 0, hb},
      {"large root", true, 0, {}, 3000, 2, 1, 0, 3, 500, 0, ws, 0, 0, hb},
      {"child", false, 0, {}, 3, 2, 0, 0, 0, 500, 0, ws, 0, 0, hb},
      {"linear root", true, 1, {}, 5000, 5, 1, 1, 3, 500, 0, ws, 0, 0, hb},
      {"linear child", false, 1, {}, 3, 5, 0, 0, 0, 500, 0, ws, 0, 0, hb},
      {"fixed integers", false, 0, fixedInt, 3, 2, 0, 0, 0, 500, 0, 1, 0, 0, hb},
      {"complementarity", false, 0, mpec, 3, 2, 0, 0, 0, 1000, 0, ws, 1, 0, hb},
      {"strong branching LP", false, 1, sbranch, 3, 5, 0, 0, 0, 10, 7, ws, 0, 0, hb},
      {"strong branching NLP", false, 0, sbranch, 3, 2, 0, 0, 0, 7, 0, ws, 0, 0, hb},
      {"heuristic", false, 0, heur, 3, 2, 0, 0, 0, 500, 0, ws, 0, 0, ZV_HONORBNDS_ALWAYS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MINLPnode *node = c.atRoot ? root : child;
    node->nIsLinear = c.isLinear;
    // One row and size - 1 variables make n' + m' equal to size, for example 2998 + 1 = 2999, just
    // under the crossover threshold.
    ASSERT_EQ(build(node, c.kind, 0, c.size - 1, 1), 1);
    const SolverOptions &o = node->pSubCtx->options;
    EXPECT_EQ(o.bar_maxcrossit, c.crossit);
    EXPECT_EQ(node->pSubCtx->isMipRootSubproblem, c.isRoot);
    EXPECT_EQ(node->pSubCtx->keepIntVars, c.keepInt);
    EXPECT_EQ(o.restarts, c.restarts);
    EXPECT_EQ(o.maxit, c.maxit);
    EXPECT_EQ(o.simplex_maxit, c.simplexMaxit);
    EXPECT_EQ(o.strat_warm_start, c.warmStart);
    EXPECT_EQ(o.ms_enable, c.msEnable);
    EXPECT_EQ(o.convex, c.convex);
    EXPECT_EQ(o.honorbnds, c.honorbnds);
    EXPECT_EQ(o.bar_refinement, ZV_BAR_REFINEMENT_YES);
    EXPECT_EQ(o.out_csvinfo, ZV_OUT_CSVINFO_NO);
    if (c.kind.mpec != 0) {
      EXPECT_EQ(o.ms_maxsolves, 1);
      EXPECT_EQ(o.ms_terminate, ZV_MSTERMINATE_FEASIBLE);
      EXPECT_EQ(o.bar_penaltycons, ZV_BAR_PENCONS_NONE);
    }
    if (c.kind.heur != 0) {
      EXPECT_EQ(o.presolve, ZV_PRESOLVE_YES);
    }
    node->nIsLinear = 0;
  }
}

TEST_F(NodeSubproblemTest, DetectedConvexityReachesTheSubproblem) {
  // Set before the build; the option table shows that convex stays 0 when this flag is left alone.
  zc->convexFlag = 1;
  ASSERT_EQ(build(child), 1);
  EXPECT_EQ(child->pSubCtx->options.convex, ZV_CONVEX_YES);
}

// With 100 s allowed and 40 s spent, 60 s remain. The real-time limit is the smaller of the
// model's own and the remainder, min(50, 60) = 50, and the multistart limit is the remainder, 60.
// The maxtime results fit the model's value less the time spent, capped by the remainder: min(80 -
// 40, 60) = 40, and min(1000 - 40, 60) = 60 in the second row.
TEST_F(NodeSubproblemTest, TimeLimitsFromTheRemainingMipTime) {
  struct Case {
    double mipMaxtimeReal, spent, maxtimeReal, maxtime;
    double wantMaxtimeReal, wantMsMaxtimeReal, wantMaxtime;
  };
  const Case cases[] = {
      {100, 40, 50, 80, 50, 60, 40},
      {100, 40, 1000, 1000, 60, 60, 60},
      {30, 40, 50, 80, 0, 0, 0},  // past the limit: nothing left, not a refused negative value
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mipMaxtimeReal);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MIP_MAXTIMEREAL, c.mipMaxtimeReal), 0);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIMEREAL, c.maxtimeReal), 0);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIME, c.maxtime), 0);
    spend(c.spent);
    // Opened after the parameters are set, so the search for "illegal" sees messages from the
    // build and none from the setters above.
    zvtest::OutputCapture out(zc.get());
    ASSERT_EQ(build(child), 1);
    const SolverOptions &o = child->pSubCtx->options;
    // Half a second of slack absorbs the real time that passes between spend() and the build.
    EXPECT_NEAR(o.maxtime_real, c.wantMaxtimeReal, 0.5);
    EXPECT_NEAR(o.ms_maxtime_real, c.wantMsMaxtimeReal, 0.5);
    EXPECT_NEAR(o.maxtime, c.wantMaxtime, 0.5);
    EXPECT_EQ(out.text().find("illegal"), std::string::npos) << out.text();
  }
}

TEST_F(NodeSubproblemTest, OutputOfSubproblemsWithoutMipOutsub) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTSUB, ZV_MIP_OUTSUB_NONE), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 3), 0);
  const int32_t modelOutlev = zc->options.outlev;
  // With a model level of 0, a kept level and a silenced one would look the same and the checks
  // below would prove nothing.
  ASSERT_NE(modelOutlev, 0);
  ASSERT_EQ(build(root, {}, 1), 1);
  EXPECT_EQ(root->pSubCtx->options.outlev, modelOutlev);
  EXPECT_EQ(root->pSubCtx->options.debug, 0);
  ASSERT_EQ(build(child), 1);
  EXPECT_EQ(child->pSubCtx->options.outlev, 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 2), 0);
  ASSERT_EQ(build(root, {}, 1), 1);
  EXPECT_EQ(root->pSubCtx->options.outlev, 0);
}

TEST_F(NodeSubproblemTest, SubproblemTextReachesTheLogAndDebugFileUnchanged) {
  DebugFile debug;
  root->nDebug = 1;
  root->fDebug = debug.get();
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTSUB, ZV_MIP_OUTSUB_YES), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 3), 0);
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(build(root, {}, 1), 1);
  EXPECT_EQ(out.text(), "");  // the banner precedes the end of the build
  EXPECT_NE(debug.text().find("**  Beginning solve of a continuous subproblem\n"), std::string::npos);
  // The text holds conversion specifiers on purpose: if any stage on the way to the log or debug
  // file used it as a format string, it would come out changed.
  const char *text = "50% done %s %n";
  logMessage(root->pSubCtx, "%s", text);
  EXPECT_EQ(out.text(), text);
  EXPECT_NE(debug.text().find(text), std::string::npos);
  EXPECT_EQ(NODEsubOutput(text, nullptr), 0);
}

// Plain globals, because the callback is a C function pointer and cannot capture. The address of
// callbackResult also serves as the user pointer, which lets the callback check that it is handed
// through.
int callbackResult = 0;
int callbackCalls = 0;
int nodeCallback(ZV_context_ptr, const double *x, const double *, void *user) {
  ++callbackCalls;
  EXPECT_EQ(user, &callbackResult);
  EXPECT_NE(x, nullptr);
  return callbackResult;
}

TEST_F(NodeSubproblemTest, NodeCallbackResults) {
  ASSERT_EQ(build(root, {}, 1), 1);
  EXPECT_EQ(NODEcallNodeCallback(zc.get(), root), 0);  // no callback set
  // Solved before the callback is registered, so there is a point to pass when the callback
  // requires a non-null x.
  ASSERT_EQ(solve(root).rc, 0);
  ASSERT_EQ(ZV_set_mip_node_callback(zc.get(), nodeCallback, &callbackResult), 0);
  struct Case {
    int result;
    int32_t rc;
    const char *text;
  };
  // Results 0 and 1 let the solve go on silently. The negative code -3 is turned into -500 with an
  // error text, while -504 is passed through unchanged as an exit.
  const Case cases[] = {
      {0, 0, ""},
      {1, 0, ""},
      {-3, -500,
       "\nERROR: User routine for node_callback returned -3.\n       User's node operation apparently failed.\n"},
      {-504, -504, "\nEXIT: User routine for node_callback returned -504.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.result);
    // A failing case leaves the state at done and a return code behind, so both are reset to keep
    // the cases independent.
    zc->solveState = SOLVE_STATE_READY;
    zc->returnCode = 0;
    callbackResult = c.result;
    callbackCalls = 0;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(NODEcallNodeCallback(zc.get(), root), c.rc);
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(out.text(), c.text);
    EXPECT_EQ(zc->solveState, c.rc == 0 ? SOLVE_STATE_READY : SOLVE_STATE_DONE);
    EXPECT_EQ(zc->returnCode, c.rc);
  }
}

TEST_F(NodeSubproblemTest, SharedSubproblemIsReusedAndClearedWithoutRelease) {
  ASSERT_EQ(build(root, {}, 1), 1);
  ZV_context *sub = root->pSubCtx;
  double *x = root->pSubX;
  // Marks the handles as shared: the next build must reuse the same clone and arrays, yet still
  // set options afresh, as the new linear flag shows in keepIntVars.
  root->nSubShared = 1;
  root->nIsLinear = 1;
  ASSERT_EQ(build(root, {}, 1), 1);
  EXPECT_EQ(root->pSubCtx, sub);
  EXPECT_EQ(root->pSubX, x);
  EXPECT_EQ(sub->keepIntVars, 1);
  EXPECT_EQ(sub->options.presolve, ZV_PRESOLVE_NO);
  // The handles pass to another node, which releases them.
  child->pSubCtx = root->pSubCtx;
  // Copied before the clear, which sets the root's handles to null. Because the root is marked
  // shared, clearing must not free them; otherwise the child would be left with dangling pointers.
  child->pSubRec = root->pSubRec;
  NODEgetSubproblem(root, nullptr, &child->pSubX, &child->pSubLambda, &child->pSubC, &child->pSubObjGrad,
                    &child->pSubJac, &child->pSubHess, &child->pSubHessVector, &child->pAppX, &child->pAppLambda);
  EXPECT_EQ(NODEclearSubproblem(zc.get(), root, 0), 0);
  // Null is accepted for every output argument when just the context is wanted.
  EXPECT_EQ(NODEgetSubproblem(root, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
            nullptr);
  EXPECT_EQ(root->pSubX, nullptr);
  EXPECT_EQ(root->pAppLambda, nullptr);
}

// Two ways to have nothing to work on: solving a node that was never built, and building a node
// marked shared that holds no handles to reuse. The second must fail without creating a clone.
TEST_F(NodeSubproblemTest, NodesWithoutSubproblemAreRefused) {
  EXPECT_EQ(solve(child).rc, -600);
  child->nSubShared = 1;
  EXPECT_EQ(build(child), -600);
  EXPECT_EQ(child->pSubCtx, nullptr);
}

// The same call is made on both nodes; the child, which has a parent, ends up with a cut pool, and
// the root, which has none, does not.
TEST_F(NodeSubproblemTest, ClearingMakesAChildItsOwnPool) {
  root->nNumLocalCuts = 4;
  EXPECT_EQ(NODEclearSubproblem(zc.get(), child, 1), 0);
  EXPECT_NE(NODEgetCutPool(child), nullptr);
  EXPECT_EQ(NODEclearSubproblem(zc.get(), root, 1), 0);
  EXPECT_EQ(NODEgetCutPool(root), nullptr);
}

TEST_F(NodeSubproblemTest, SubproblemStatisticsLines) {
  ASSERT_EQ(build(root, {}, 1), 1);
  ASSERT_EQ(solve(root).rc, 0);
  DebugFile file;
  NODEprintSubStats(root, file.get());
  const std::string text = file.text();
  for (const char *label : {"  Final abs feas error = ", "  Final abs opt error  = ", "  # of iterations      = ",
                            "  # of function evals  = ", "  # of gradient evals  = ", "  # of Hessian evals   = ",
                            "  # of Hessian-vector  = "}) {
    EXPECT_NE(text.find(label), std::string::npos) << label;
  }
  // Seven labels and seven line ends: together with the search above, this rules out additional
  // lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
}

}  // namespace
}  // namespace classictest
