// The hybrid method's run on small models with known optima, with node
// solves followed by a test's hook where a test needs a given outcome: the
// master's first rows of a model flagged as an LP, re-queued and fathomed
// nodes, a feasibility solve that returns the node's own assignment, the
// evaluation failures of the states that evaluate, and the node line forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "context/context.h"
#include "classic_fixtures.h"
#include "hqg_fixture.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/solver_services.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

constexpr double kTol = 1e-6;

// Runs after each real node solve of a test: may change x and obj; returns
// the code the method sees (rc, the real one, to keep it).
std::function<int32_t(MINLPnode *node, double *x, double *obj, int32_t rc)> gAfterSolve;

int32_t hookedSolve(MINLPnode *node, double x[], double lambda[], double *obj, double c[], void *user, int32_t *iters,
                    double *e0, double *e1, double *e2, double *e3, float *t) {
  const int32_t rc = HqgRunner::realSolve(node, x, lambda, obj, c, user, iters, e0, e1, e2, e3, t);
  return gAfterSolve ? gAfterSolve(node, x, obj, rc) : rc;
}

bool isMaster(const MINLPnode *node) { return node->nSubIsNLP == 0; }
bool isFixedNlp(const MINLPnode *node) {
  return node->nSubIsNLP == 1 && node->nSubFixedInt == 1 && node->nSubNLPF == 0;
}

void miqp(ZV_context *ctx) { zvtest::buildCallbackMiqp(ctx); }

// Fails the convex MINLP's routine from the call this many calls ahead
// (-1 never).
int gCallsBeforeFailure = -1;
bool failOnCount(const double *) {
  if (gCallsBeforeFailure < 0) return false;
  if (gCallsBeforeFailure == 0) return true;
  --gCallsBeforeFailure;
  return false;
}

// A run with the hook in place; the hook is cleared with it.
class HqgRun : public HqgRunner {
 public:
  HqgRun() {
    gAfterSolve = nullptr;
    gCallsBeforeFailure = -1;
  }
  ~HqgRun() {
    gAfterSolve = nullptr;
    gCallsBeforeFailure = -1;
  }
  void hook() { hqg->pNodeSolve = hookedSolve; }
  void expectIncumbent(double f, const std::vector<double> &at) {
    ASSERT_EQ(MINLPhasIncumbent(solver), 1);
    EXPECT_NEAR(solver->dIncumbentObj, f, kTol);
    for (size_t j = 0; j < at.size(); ++j) EXPECT_NEAR(solver->pIncumbentX[j], at[j], kTol) << j;
  }
  // The log line of node count k.
  std::string nodeLine(int k) const {
    char p[32];
    std::snprintf(p, sizeof p, "%6d  ", k);
    for (const std::string &line : linesWith(p)) {
      if (line.compare(2, 8, std::string(p).substr(0, 8)) == 0) return line;
    }
    return "";
  }
};

class HqgRunTest : public ::testing::Test, public HqgRun {};

// Convex MIQP: the optimum with its bound; new assignments re-queue their
// node ("re"), nodes whose master cannot beat the incumbent end " f".
TEST_F(HqgRunTest, MiqpReachesItsOptimum) {
  prepare(miqp, {0.5, 0.5});
  zc->options.mip_outlevel = 1;
  zc->options.mip_outinterval = 1;
  EXPECT_EQ(run(), 0);
  expectIncumbent(0.25, {2.0, 1.0});
  EXPECT_NEAR(MINLPgetRootBound(solver), 0.25, kTol);
  EXPECT_EQ(hqg->nState, HQG_STATE_FINISHED);
  EXPECT_NEAR(obj, 0.25, kTol);
  EXPECT_NEAR(x[0], 2.0, kTol);
  EXPECT_FALSE(linesWith(" re ").empty()) << log;
  bool boundFathom = false;
  for (const std::string &line : linesWith("  f ")) boundFathom = boundFathom || line[0] == ' ';
  EXPECT_TRUE(boundFathom) << log;
}

// A model flagged as an LP starts from the objective row and its linear rows
// and evaluates nothing before the first node; a nonlinear objective gets
// no row there.
TEST_F(HqgRunTest, LinearFlagStartsFromTheLinearRows) {
  struct Case {
    const char *name;
    std::function<void(ZV_context *)> build;
    std::vector<double> start;
    int32_t rows;
  };
  const std::vector<Case> cases = {
      {"linear knapsack", [](ZV_context *ctx) { zvtest::buildBinaryKnapsack21(ctx); }, {0.5, 0.5, 0.5, 0.5}, 2},
      {"callback objective", miqp, {0.5, 0.5}, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    HqgRun t;
    t.prepare(k.build, k.start, 1);
    t.hook();
    const int32_t evals = t.zc->nFCEvals + t.zc->nGAEvals;
    int32_t rowsAtFirst = -1, evalsAtFirst = -1;
    gAfterSolve = [&](MINLPnode *, double *, double *, int32_t rc) {
      if (rowsAtFirst < 0) {
        rowsAtFirst = t.masterRows();
        evalsAtFirst = t.zc->nFCEvals + t.zc->nGAEvals;
      }
      return rc;
    };
    t.run();
    EXPECT_EQ(rowsAtFirst, k.rows);
    EXPECT_EQ(evalsAtFirst, evals);
    gAfterSolve = nullptr;
  }
}

// The master's point is the node's assignment again while the fixed NLP
// cannot improve: the node ends integer feasible (" f" with '*').
TEST_F(HqgRunTest, RepeatedAssignmentWithoutImprovementEndsTheNode) {
  prepare(miqp, {0.5, 0.5});
  zc->options.mip_outlevel = 1;
  zc->options.mip_outinterval = 1;
  hook();
  MINLPnode *root = TREEgetRoot(solver->pTree);
  gAfterSolve = [&](MINLPnode *node, double *px, double *pobj, int32_t rc) {
    if (isMaster(node) && node == root && node->nHaveSavedX == 1) {
      px[0] = node->pSavedX[0];
      px[1] = node->pSavedX[1];
      *pobj = NODEgetBound(node);
    }
    return rc;
  };
  EXPECT_EQ(run(), -403);
  const std::string requeued = nodeLine(2), ended = nodeLine(3);
  EXPECT_NE(requeued.find(" re "), std::string::npos) << log;
  ASSERT_FALSE(ended.empty()) << log;
  EXPECT_EQ(ended[0], '*') << ended;
  EXPECT_NE(ended.find("  f "), std::string::npos) << ended;
  EXPECT_EQ(NODEgetStatus(root), NODE_STATUS_INTEGER_FEASIBLE);
}

// The fixed NLP at the root reported infeasible twice: the second
// feasibility solve returns the assignment the root already holds. The root
// is branched (status 1, children) and the search still finds the optimum.
TEST_F(HqgRunTest, FeasibilityRepeatBranchesTheNode) {
  prepare(miqp, {0.5, 0.5});
  hook();
  MINLPnode *root = TREEgetRoot(solver->pTree);
  int infeasibleLeft = 2;
  bool rootBranched = false;
  gAfterSolve = [&](MINLPnode *node, double *, double *, int32_t rc) {
    if (node != root) rootBranched = rootBranched || (root->nStatus == NODE_STATUS_BRANCHED && root->pChild[0]);
    if (node == root && isFixedNlp(node) && infeasibleLeft > 0) {
      --infeasibleLeft;
      return -200;
    }
    return rc;
  };
  const int rc = run();
  EXPECT_TRUE(rc == 0 || rc == -403) << rc;
  EXPECT_EQ(infeasibleLeft, 0);
  EXPECT_TRUE(rootBranched);
  EXPECT_EQ(NODEgetStatus(root), NODE_STATUS_BRANCHED);
  expectIncumbent(0.25, {2.0, 1.0});
}

// A failing evaluation at the root point (state 1), at the fixed NLP's
// solution (state 8) and of its derivatives (state 9): -502 and the line.
TEST_F(HqgRunTest, EvaluationFailuresEndTheRun) {
  struct Case {
    const char *name;
    bool atRoot;
    int callsBefore;
    const char *line;
  };
  const Case cases[] = {
      {"functions at the root", true, 0, "*** Error evaluating functions.\n"},
      {"functions at the fixed solution", false, 0, "*** Error evaluating FC.\n"},
      {"gradients at the fixed solution", false, 1, "*** Error evaluating gradients.\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    HqgRun t;
    gCallsBeforeFailure = -1;
    t.prepare([](ZV_context *ctx) { zvtest::buildConvexMinlp6009759(ctx, true, failOnCount); },
              {0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    t.hook();
    gAfterSolve = [&](MINLPnode *node, double *, double *, int32_t rc) {
      if (isFixedNlp(node) && !k.atRoot && gCallsBeforeFailure < 0) gCallsBeforeFailure = k.callsBefore;
      return rc;
    };
    if (k.atRoot) gCallsBeforeFailure = k.callsBefore;
    EXPECT_EQ(t.run(), -502);
    EXPECT_TRUE(t.logHas(k.line)) << t.log;
    EXPECT_EQ(t.hqg->nState, HQG_STATE_FINISHED);
    gAfterSolve = nullptr;
    gCallsBeforeFailure = -1;
  }
}

// A positive code of a node solve goes back to the caller with the state
// kept; the next call solves that node again and the run goes on.
TEST_F(HqgRunTest, PositiveSolveCodeResumes) {
  prepare(miqp, {0.5, 0.5});
  hook();
  bool paused = false;
  gAfterSolve = [&](MINLPnode *node, double *, double *, int32_t rc) {
    if (!paused && isMaster(node)) {
      paused = true;
      return 1;
    }
    return rc;
  };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(hqg->nState, HQG_STATE_SOLVE_MASTER);
  EXPECT_EQ(run(), 0);
  expectIncumbent(0.25, {2.0, 1.0});
}

// Debug mode: the master dumps, the selection lines and the stop reason.
TEST_F(HqgRunTest, DebugFileLines) {
  DebugFile file;
  prepare(miqp, {0.5, 0.5});
  hqg->nDebug = 1;
  hqg->fDebug = file.get();
  EXPECT_EQ(run(), 0);
  const std::string text = file.text();
  for (const char *line : {"TBD here is the initial HQG master LP", "TBD updated HQG master with MINLP-R 0",
                           "TBD updated HQG master with MINLP-R\n", "Selected the next node for MINLP HQG to be (",
                           "Does not beat incumbent, fathoming the node.\n",
                           "Stopping because optimality gap is small enough.\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// The time test opens the first pass: no node is selected.
TEST_F(HqgRunTest, TimeLimitStopsBeforeTheFirstNode) {
  prepare(miqp, {0.5, 0.5});
  zc->options.mip_maxtime_real = 0.0;
  EXPECT_EQ(run(), -411);
  EXPECT_EQ(hqg->nState, HQG_STATE_FINISHED);
  EXPECT_EQ(MINLPgetNumNodes(solver), 1);
  EXPECT_EQ(run(), -600);
}

// The node line's forms at mip_outlevel 1 on the MIQP before its run (one
// node counted, the root active, bound 0.245, no incumbent).
TEST_F(HqgRunTest, NodeLineForms) {
  prepare(miqp, {0.5, 0.5});
  zc->options.mip_outlevel = 1;
  zc->options.mip_outinterval = 1;
  const std::string p = "     1       1", g = "         ", b = "  2.450000e-01                ";
  struct Case {
    int32_t iinf, rc, mark;
    std::string line;
  };
  const std::vector<Case> cases = {
      {-1, 0, HQG_MARK_FEASIBLE, "  " + p + "          " + "  1.500000e+00  f  " + b + "\n"},
      {0, -150, HQG_MARK_REQUEUED, "* " + p + "       0    1.500000e+00 re  " + b + "\n"},
      {-2, 0, HQG_MARK_FINAL, "  " + p + "      -2    1.500000e+00     " + b + "\n"},
      {3, 0, HQG_MARK_NONE, "  " + p + "       3                     " + b + "\n"},
      {-1, -200, HQG_MARK_PRUNED, "  " + p + " " + g + "   INFEASIBLE  pr  " + b + " \n"},
      {0, -300, HQG_MARK_NONE, "  " + p + " " + g + "    UNBOUNDED      " + b + " \n"},
      {0, -401, 9, "  " + p + " " + g + "   FAILED -401 ??  " + b + " \n"},
      {2, -210, HQG_MARK_INFEASIBLE, "  " + p + "       2     INFEASIBLE  ri  " + b + " \n"},
      {2, -300, HQG_MARK_NONE, "  " + p + "       2      UNBOUNDED      " + b + " \n"},
      {2, -1, HQG_MARK_NONE, "  " + p + "       2      FAILED  -1     " + b + " \n"},
  };
  for (const Case &k : cases) {
    log.clear();
    HQGprintNodeLine(hqg, k.iinf, k.rc, k.mark, 1.5);
    EXPECT_EQ(log, k.line) << k.iinf << " " << k.rc;
  }
  // Before the first node: the short form, whatever the code.
  solver->nNumNodes = 0;
  log.clear();
  HQGprintNodeLine(hqg, 2, -200, HQG_MARK_NONE, 1.5);
  EXPECT_EQ(log, "       0       1          1.500000e+00     " + b + "\n");
  // Lines between the intervals are skipped unless integral or final.
  solver->nNumNodes = 3;
  zc->options.mip_outinterval = 2;
  log.clear();
  HQGprintNodeLine(hqg, 2, 0, HQG_MARK_NONE, 1.5);
  EXPECT_EQ(log, "");
  HQGprintNodeLine(hqg, 2, 0, HQG_MARK_FINAL, 1.5);
  HQGprintNodeLine(hqg, 0, 0, HQG_MARK_NONE, 1.5);
  EXPECT_EQ(linesWith("     3       1").size(), 2u) << log;
}

}  // namespace
}  // namespace classictest
