// The root processing of the classic standard method through ZV_solve: the
// start point and an integral root as incumbents, the infeasible root, the
// root cutting-plane loop and its stops, the start heuristics with their
// limits, and the dispatch to the methods; the derived rows in the root pool
// and the search record. Node solves, the separator and the heuristics are
// scripted through the root hooks where a case needs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "cuts/family_stats.h"
#include "cuts/linear_row_store.h"
#include "context/alloc.h"
#include "minlp/classic/heur_search.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/root_hooks.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/tree.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/solve_results.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr char kUsingStandard[] = "Zorvan using Branch and Bound method.\n";
constexpr char kHeader[] = "   Node    Left    Iinf    Objective     Relaxation   Incumbent   Real Time\n";

// What the scripted routines do; reset for every test.
struct Script {
  int fixedIntCode = 0;          // nonzero: the code of every fixed-integer solve
  double fixedIntObjBump = 0.0;  // added to the objective of every fixed-integer solve
  double objStep = 0.0;          // the k-th relaxation solve reports k * objStep more
  int relaxCodeAt = 0;           // the relaxation solve (1 = first) that reports relaxCode
  int relaxCode = 0;
  std::vector<int> cutsPerCall;  // cuts each separator call counts; 0 past the end
  int badCutCall = 0;            // the separator call that stores a cut no relaxation can hold
  int dive = 0;                  // what the dive reports
  std::vector<int> searchCodes;  // codes of the search calls; the last one repeats
  int relaxSolves = 0, fixedIntSolves = 0, separatorCalls = 0, searchCalls = 0;
};

Script script;

// The point (2, 1) of both MIQP models with the objective of the first.
void writePoint(double *x, double *obj, double *c) {
  x[0] = 2.0;
  x[1] = 1.0;
  *obj = 0.25;
  if (c != nullptr) c[0] = 3.0;
}

int32_t scriptedSolve(MINLPnode *node, double xOut[], double lambdaOut[], double *objOut, double cOut[], void *user,
                      int32_t *iters, double *absFeas, double *relFeas, double *absOpt, double *relOpt,
                      float *evalTime) {
  const int32_t rc = NODEsolveRelaxation(node, xOut, lambdaOut, objOut, cOut, user, iters, absFeas, relFeas, absOpt,
                                         relOpt, evalTime);
  if (node->nSubFixedInt == 1) {
    script.fixedIntSolves += 1;
    *objOut += script.fixedIntObjBump;
    return script.fixedIntCode != 0 ? script.fixedIntCode : rc;
  }
  script.relaxSolves += 1;
  *objOut += script.objStep * script.relaxSolves;
  return script.relaxSolves == script.relaxCodeAt ? script.relaxCode : rc;
}

int scriptedCuts(ZV_context *ctx, ZV_context *, int32_t, CUTSpool *pool, const double *, const double *, void *,
                 int32_t) {
  const size_t call = static_cast<size_t>(script.separatorCalls++);
  const int count = call < script.cutsPerCall.size() ? script.cutsPerCall[call] : 0;
  if (count > 0) CUTSstatsAddCuts(&ctx->cutFamilyStats[CUTS_STATS_KNAPSACK], count);
  if (static_cast<int>(call) + 1 == script.badCutCall && pool != nullptr) {
    const int32_t cols[] = {0, ctx->app_n + 7};  // a column the model does not have
    const double coefs[] = {1.0, 1.0};
    int32_t id = -1;
    poolAddCut(pool, &id);
    poolSetCutRow(pool, 2, id, cols, coefs, -DBL_MAX, 1.0);
    poolSetCutScope(pool, id, CUTS_SCOPE_GLOBAL);
  }
  return 0;
}

int scriptedDive(ZV_context *, MINLPnode *, double *x, double *, int, double *obj, double *c, double *, double *,
                 double *, double *, void *, int32_t *iterations, double *absFeas, double *relFeas, double *absOpt,
                 double *relOpt, float *time) {
  *iterations = 1;
  *absFeas = *relFeas = *absOpt = *relOpt = 0.0;
  *time = 0.0f;
  if (script.dive == 1) writePoint(x, obj, c);
  return script.dive;
}

int scriptedSearch(HEURsearch *heur, MINLPsolver *, MINLPnode *, MINLPlincons *, double *x, double *, int,
                   double *obj, double *c, double *, double *, double *, double *, void *, double *absFeas,
                   double *relFeas, double *absOpt, double *relOpt) {
  heur->nNumIters += 1;
  const size_t call = static_cast<size_t>(script.searchCalls++);
  const int code = script.searchCodes.empty() ? -1 : script.searchCodes[std::min(call, script.searchCodes.size() - 1)];
  *absFeas = *relFeas = *absOpt = *relOpt = 0.0;
  if (code == 0) writePoint(x, obj, c);
  return code;
}

struct RunResult {
  int rc;
  std::string log;
};

bool has(const std::string &log, const std::string &text) { return log.find(text) != std::string::npos; }

int countLinesStartingWith(const std::string &log, char mark) {
  int count = 0;
  for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
    if (log[at] == mark) ++count;
    if (log.find('\n', at) == std::string::npos) break;
  }
  return count;
}

// The run options of these cases: method 4, start 0.5 each, most-fractional
// branching, no root cutting planes and no heuristics unless a case asks.
class RootProcessing : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh();
    previous_ = MINLPsetRootHooks({scriptedSolve, scriptedCuts, scriptedDive, scriptedSearch});
  }
  // A new context and script for the next case.
  void fresh() {
    context_ = std::make_unique<zvtest::ContextFixture>();
    script = Script{};
  }
  ZV_context *zc() const { return context_->get(); }
  void TearDown() override { MINLPsetRootHooks(previous_); }

  void prepare(zvtest::KnownMipModel (*build)(ZV_context *), std::vector<double> start = {0.5, 0.5}) {
    build(zc());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc(), start.data()), 0);
    setInt("mip_method", ZV_MIP_METHOD_BB_CLASSIC);
    setInt("mip_branchrule", ZV_MIP_BRANCH_MOSTFRAC);
    setInt("mip_cutting_plane", ZV_MIP_CUTTINGPLANE_NONE);
    setInt("mip_heuristic_strategy", 0);
    setInt("mip_rounding", 0);
  }
  void setInt(const char *name, int value) { ASSERT_EQ(ZV_set_int_param_by_name(zc(), name, value), 0) << name; }

  RunResult run() {
    std::string text;
    EXPECT_EQ(ZV_set_puts_callback(zc(), collect, &text), 0);
    const int rc = ZV_solve(zc());
    return {rc, text};
  }


 private:
  static int collect(const char *line, void *text) {
    *static_cast<std::string *>(text) += line;
    return 0;
  }
  std::unique_ptr<zvtest::ContextFixture> context_;
  MINLProotHooks previous_{};
};

// The root relaxation of the centred MIQP is integral: one fixed-integer
// solve gives the optimum, with the header and one root line marked "*".
TEST_F(RootProcessing, IntegralRootEndsAfterOneFixedIntegerSolve) {
  prepare(zvtest::buildCallbackCentredMiqp);
  const RunResult r = run();
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_NEAR(zvtest::objectiveValue(zc()), 0.0, 1e-8);
  const std::vector<double> x = zvtest::primalValues(zc());
  EXPECT_NEAR(x[0], 2.0, 1e-8);
  EXPECT_NEAR(x[1], 1.0, 1e-8);
  EXPECT_TRUE(has(r.log, kHeader)) << r.log;
  EXPECT_EQ(countLinesStartingWith(r.log, '*'), 1) << r.log;
  EXPECT_EQ(ZVL_get_mip_num_nodes(zc()), 1);
  EXPECT_EQ(ZVL_get_mip_num_solves(zc()), 2);
  EXPECT_EQ(script.fixedIntSolves, 1);
  EXPECT_FALSE(has(r.log, kUsingStandard)) << r.log;
}

// An integral, feasible start point is the first incumbent, offered before
// the root relaxation is solved: one more fixed-integer solve and the first
// solution record.
TEST_F(RootProcessing, IntegralStartPointIsTheFirstIncumbent) {
  const zvtest::ScratchDir dir;
  prepare(zvtest::buildCallbackCentredMiqp, {2.0, 1.0});
  setInt("out_jsoninfo", 1);
  ASSERT_EQ(ZV_set_char_param_by_name(zc(), "out_jsonname", dir.path("info.json").c_str()), 0);
  const RunResult r = run();
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(ZVL_get_mip_num_solves(zc()), 3);
  EXPECT_EQ(script.fixedIntSolves, 2);
  EXPECT_NEAR(zvtest::objectiveValue(zc()), 0.0, 1e-8);
  EXPECT_TRUE(has(zvtest::readAll(dir.path("info.json")), "\"Solution1\"")) << r.log;
}

// mip_maxsolves reached when a subproblem is begun: -405 once the start
// point is the incumbent, -415 before any incumbent.
TEST_F(RootProcessing, SubproblemLimitAtTheRoot) {
  struct Case {
    std::vector<double> start;
    int maxSolves, rc, solves;
  };
  for (const Case &c : {Case{{2.0, 1.0}, 1, -405, 1}, Case{{0.5, 0.5}, 1, -415, 1}}) {
    SCOPED_TRACE(c.rc);
    fresh();
    prepare(zvtest::buildCallbackCentredMiqp, c.start);
    setInt("mip_maxsolves", c.maxSolves);
    const RunResult r = run();
    EXPECT_EQ(r.rc, c.rc) << r.log;
    EXPECT_EQ(ZVL_get_mip_num_solves(zc()), c.solves);
  }
}

// A fixed-integer solve of the integral root that does not improve on the
// start point leaves the start point as the run's result.
TEST_F(RootProcessing, IntegralRootReturnsTheIncumbent) {
  prepare(zvtest::buildCallbackCentredMiqp, {2.0, 1.0});
  script.fixedIntObjBump = 1.0;
  const RunResult r = run();
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(script.fixedIntSolves, 2);
  EXPECT_NEAR(zvtest::objectiveValue(zc()), 0.0, 1e-8) << r.log;
}

// An infeasible root relaxation ends a convex run; otherwise the heuristics
// and the method still run.
TEST_F(RootProcessing, InfeasibleRootEndsOnlyAConvexRun) {
  for (const int convex : {1, 0}) {
    SCOPED_TRACE(convex);
    fresh();
    prepare([](ZV_context *c) { return zvtest::buildCallbackMiqp(c); });
    int row = -1;
    ASSERT_EQ(ZV_add_con(zc(), &row), 0);
    ASSERT_EQ(ZV_set_con_lobnd(zc(), row, 11.0), 0);
    ASSERT_EQ(ZV_add_con_linear_term(zc(), row, 0, 1.0), 0);
    ASSERT_EQ(ZV_add_con_linear_term(zc(), row, 1, 1.0), 0);
    if (convex == 0) zc()->objFnType = 0;  // the builder marks the objective convex
    const RunResult r = run();
    if (convex == 1) {
      EXPECT_TRUE(r.rc <= -200 && r.rc >= -299) << r.rc << r.log;
      EXPECT_FALSE(has(r.log, kUsingStandard)) << r.log;
    } else {
      EXPECT_TRUE(has(r.log, kUsingStandard)) << r.log;
    }
  }
}

// A fixed-integer solve that fails as infeasible after an integral root
// relaxation leaves the root to the method.
TEST_F(RootProcessing, InfeasibleFixedIntegerRootGoesOnToTheMethod) {
  prepare(zvtest::buildCallbackCentredMiqp);
  script.fixedIntCode = -200;
  const RunResult r = run();
  EXPECT_TRUE(has(r.log, kUsingStandard)) << r.log;
  EXPECT_EQ(script.fixedIntSolves, 1);
}

// The loop's rounds and stops on the fractional MIQP: each case gives the
// separator's counts and the relaxation's script, and the final line.
TEST_F(RootProcessing, RootCuttingPlaneRoundsAndStops) {
  struct Case {
    const char *name;
    std::vector<int> cuts;
    double objStep;
    int relaxCodeAt, relaxCode;
    const char *line;
  };
  const std::vector<Case> cases = {
      {"a cut every round and enough improvement", std::vector<int>(30, 1), 1.0, 0, 0, "deduced 22 cuts in 21 iterations"},
      {"nonzero relaxation code", std::vector<int>(30, 1), 1.0, 3, -100, "deduced 3 cuts in 2 iterations"},
      {"no new cut", {1, 1}, 1.0, 0, 0, "deduced 2 cuts in 2 iterations"},
      {"too little improvement", std::vector<int>(30, 1), 0.0, 0, 0, "deduced 2 cuts in 1 iterations"},
      {"no cut at the first generation", {}, 1.0, 0, 0, "deduced 0 cuts in 0 iterations"},
      {"first relaxation code nonzero", {1}, 1.0, 1, -100, "deduced 1 cuts in 0 iterations"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    script.cutsPerCall = c.cuts;
    script.objStep = c.objStep;
    script.relaxCodeAt = c.relaxCodeAt;
    script.relaxCode = c.relaxCode;
    prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
    setInt("mip_cutting_plane", ZV_MIP_CUTTINGPLANE_ROOT);
    const RunResult r = run();
    EXPECT_TRUE(has(r.log, "Zorvan performing root node cutting plane algorithm\n")) << r.log;
    EXPECT_TRUE(has(r.log, std::string("Root node cutting plane ") + c.line + "\n")) << r.log;
    EXPECT_TRUE(has(r.log, kUsingStandard)) << r.log;
  }
}

// The loop's debug lines: its start with the family counts, each round, or
// why it did not start.
TEST_F(RootProcessing, RootCuttingPlaneDebugLines) {
  struct Case {
    std::vector<int> cuts;
    std::vector<const char *> lines;
  };
  const std::vector<Case> cases = {
      {{1, 1},
       {"Launching root cutting plane. obj = ", "\tInitial # gen cuts = 0.\n",
        "\t# of knapsack cuts                =        0\n", "Iteration 1 obj = ", "Iteration 2 obj = ",
        "\t# of knapsack cuts                =        2\n"}},
      {{}, {"Root cutting plane has not been launched. 0 cuts deduced from root node relaxation (return code=0)\n"}},
  };
  for (const Case &c : cases) {
    const zvtest::ScratchDir dir;
    fresh();
    script.cutsPerCall = c.cuts;
    script.objStep = 1.0;
    prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
    setInt("mip_cutting_plane", ZV_MIP_CUTTINGPLANE_ROOT);
    setInt("mip_debug", 1);
    ASSERT_EQ(ZV_set_char_param_by_name(zc(), "outdir", dir.path().c_str()), 0);
    const RunResult r = run();
    EXPECT_TRUE(has(r.log, kUsingStandard)) << r.log;
    const std::string debug = zvtest::readAll(dir.path("zdbg_mip.log"));
    for (const char *line : c.lines) EXPECT_TRUE(has(debug, line)) << line << "\n" << debug;
  }
}

// Near a zero objective the improvement is relative to 1e-8: a step of 1e-7
// from the integral root's 0 is enough to go on.
TEST_F(RootProcessing, ImprovementNearZeroIsRelativeToTheFloor) {
  prepare(zvtest::buildCallbackCentredMiqp);
  setInt("mip_cutting_plane", ZV_MIP_CUTTINGPLANE_ROOT);
  script.cutsPerCall = {1, 1};
  script.objStep = 1e-7;
  const RunResult r = run();
  EXPECT_TRUE(has(r.log, "Root node cutting plane deduced 2 cuts in 2 iterations\n")) << r.log;
}

// A relaxation that cannot be rebuilt with the round's cuts ends the run
// with the build's code before any more solves.
TEST_F(RootProcessing, FailedRebuildInTheCutLoopEndsTheRun) {
  prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
  setInt("mip_cutting_plane", ZV_MIP_CUTTINGPLANE_ROOT);
  setInt("mip_knapsack", 2);  // nodes carry cut pools
  script.cutsPerCall = std::vector<int>(5, 1);
  script.badCutCall = 2;
  const RunResult r = run();
  EXPECT_EQ(r.rc, -600) << r.log;
  EXPECT_EQ(script.relaxSolves, 1);
  EXPECT_FALSE(has(r.log, "Root node cutting plane deduced")) << r.log;
  EXPECT_FALSE(has(r.log, kUsingStandard)) << r.log;
}

// The start heuristics' ends: the dive's point under mip_terminate 1, the
// search's failure, its iteration limit and the time limit.
TEST_F(RootProcessing, DivePointEndsTheRunUnderTerminateFeasible) {
  for (const int dive : {1, 0}) {
    SCOPED_TRACE(dive);
    fresh();
    script.dive = dive;
    prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
    setInt("mip_heuristic_diving", 1);
    setInt("mip_terminate", ZV_MIP_TERMINATE_FEASIBLE);
    setInt("mip_maxnodes", 1);  // the method would find a feasible point itself
    const RunResult r = run();
    if (dive == 1) {
      EXPECT_EQ(r.rc, -404) << r.log;
      EXPECT_TRUE(has(r.log, kHeader)) << r.log;
      EXPECT_EQ(countLinesStartingWith(r.log, '*'), 1) << r.log;
      EXPECT_NEAR(zvtest::objectiveValue(zc()), 0.25, 1e-12);
    } else {
      EXPECT_NE(r.rc, -404) << r.log;  // a dive without a point ends nothing
      EXPECT_TRUE(has(r.log, kUsingStandard)) << r.log;
    }
  }
}

TEST_F(RootProcessing, IntegerFeasibilitySearchEnds) {
  constexpr int kGoesOn = 1;  // the run reaches the method
  struct Case {
    const char *name;
    std::vector<int> codes;
    int maxit;
    double maxtime;
    int rc, calls;
    const char *line;
  };
  const std::vector<Case> cases = {
      {"search fails", {-2}, 100, 1e8, kGoesOn, 1, "Zorvan heuristic failed; terminating heuristic.\n"},
      {"iteration limit", {-1}, 3, 1e8, kGoesOn, 3, "Zorvan heuristic terminating at iteration limit.\n"},
      {"time limit without incumbent", {-1}, 100, 0.0, -411, 1, nullptr},
      {"time limit with incumbent", {0}, 100, 0.0, -401, 1, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    script.searchCodes = c.codes;
    prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
    setInt("mip_heuristic_feaspump", 1);
    setInt("mip_heuristic_maxit", c.maxit);
    ASSERT_EQ(ZV_set_double_param_by_name(zc(), "mip_maxtime_real", c.maxtime), 0);
    const RunResult r = run();
    if (c.rc != kGoesOn) {
      EXPECT_EQ(r.rc, c.rc) << r.log;
    }
    EXPECT_EQ(script.searchCalls, c.calls);
    if (c.line != nullptr) {
      EXPECT_TRUE(has(r.log, c.line)) << r.log;
    }
    EXPECT_EQ(has(r.log, kUsingStandard), c.rc == kGoesOn) << r.log;
  }
}

// Method 3 keeps its dispatch without a header under ms_enable; method 4
// with pseudo-cost branching reaches the standard method.
TEST_F(RootProcessing, DispatchOfMisqpAndPseudoCostBranching) {
  prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
  setInt("mip_method", ZV_MIP_METHOD_MISQP);
  setInt("ms_enable", 1);
  RunResult r = run();
  EXPECT_NE(r.rc, -600) << r.log;
  EXPECT_TRUE(has(r.log, "Zorvan using Mixed-Integer Sequential Quadratic Programming (MISQP) method.\n")) << r.log;
  EXPECT_FALSE(has(r.log, "not available")) << r.log;
  EXPECT_FALSE(has(r.log, "fCount")) << r.log;
  EXPECT_EQ(script.relaxSolves, 0);

  fresh();
  prepare([](ZV_context *z) { return zvtest::buildCallbackMiqp(z); });
  setInt("mip_branchrule", ZV_MIP_BRANCH_PSEUDOCOST);
  r = run();
  EXPECT_TRUE(has(r.log, kUsingStandard)) << r.log;
  EXPECT_FALSE(has(r.log, "pseudo-cost")) << r.log;
}

// The derived rows enter the root's global pool once; a repeat with a
// tighter upper bound only lowers the stored one; without any of the three
// root families no row enters.
TEST(RootPool, DerivedRowsIntoTheGlobalPool) {
  for (const int knapsack : {1, 0}) {
    SCOPED_TRACE(knapsack);
    zvtest::ContextFixture zc;
    zvtest::buildCallbackKnapsack(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    zc->options.mip_knapsack = knapsack;
    zc->options.mip_zerohalf = zc->options.mip_clique = 0;
    MINLPsolver *solver = MINLPcreate(zc.get(), 0, 0);
    solver->nUseCutPools = 1;
    solver->pTree = TREEcreate(zc.get(), 0, 0, nullptr, zc->objGoal, 0, 0, 0, 1);
    solver->pLincons = LINCONScreate(zc->app_n, zc->app_m, zc.get());
    auto addRow = [&](std::vector<int32_t> cols, std::vector<double> coefs, double up) {
      const int32_t nnz = static_cast<int32_t>(cols.size());
      const int32_t id = LINCONSnewBlock(solver->pLincons, CUTS_FAMILY_KNAPSACK, nnz);
      const std::vector<int32_t> rows(cols.size(), 0);
      const double lo = -DBL_MAX;
      LINCONSappendRows(1, &lo, &up, nnz, rows.data(), cols.data(), coefs.data(), solver->pLincons);
      LINCONSsetBlockHashKey(solver->pLincons, id, nnz, cols.data(), coefs.data());
    };
    addRow({0, 1}, {1.0, 1.0}, 2.0);
    addRow({0, 2}, {2.0, 1.0}, 2.0);
    MINLPfillRootPool(solver);
    const CUTSpool *pool = NODEgetCutPool(TREEgetRoot(solver->pTree));
    ASSERT_NE(pool, nullptr);
    if (knapsack == 1) {
      ASSERT_EQ(poolGetNumCuts(pool), 2);
      EXPECT_EQ(pool->numGlobal, 2);
      addRow({0, 1}, {1.0, 1.0}, 1.0);  // tighter repeat of the first row
      addRow({0, 2}, {2.0, 1.0}, 3.0);  // looser repeat of the second
      MINLPfillRootPool(solver);
      ASSERT_EQ(poolGetNumCuts(pool), 2);
      EXPECT_EQ(poolGetCutUpBnd(pool, 0), 2.0);  // the newest row is stored first
      EXPECT_EQ(poolGetCutUpBnd(pool, 1), 1.0);
    } else {
      EXPECT_EQ(poolGetNumCuts(pool), 0);
    }
    MINLPfree(solver);
  }
}

// The search record starts with an empty ring of points and a work node
// made like a root, with its own pool when nodes carry pools; releasing it
// frees every stored point.
TEST(HeuristicSearchRecord, CreationAndRelease) {
  for (const int32_t pools : {0, 1}) {
    SCOPED_TRACE(pools);
    zvtest::ContextFixture zc;
    zvtest::buildCallbackMiqp(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    HEURsearch *heur = HEURcreate(zc.get(), 0, nullptr, 1, zc->objGoal, 0, 0, 0, 2, 0, pools);
    EXPECT_EQ(heur->nPointPos, -1);
    EXPECT_EQ(heur->nPointCap, kHeurPointCap);
    EXPECT_EQ(heur->nNumIntVars, 2);
    EXPECT_EQ(HEURgetNumIters(heur), 0);
    EXPECT_EQ(heur->pResiduals, nullptr);
    MINLPnode *node = HEURgetNode(heur);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NODEgetId(node), kNodeRootId);
    EXPECT_EQ(NODEisRoot(node), 1);
    EXPECT_EQ(NODEgetCutPool(node) != nullptr, pools == 1);
    for (const int k : {0, 57}) allocDoubles(zc.get(), &heur->pPoints[k], 2);
    HEURfree(heur, pools);
  }
  HEURfree(nullptr, 0);
}

}  // namespace
