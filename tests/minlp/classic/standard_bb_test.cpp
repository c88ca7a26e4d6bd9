// The standard branch and bound with a scripted node solve: failed and
// infeasible nodes (branched at their midpoints or pruned), the guard for
// unbounded integer ranges, the heuristic termination and its relaxation
// skip, the thinned node lines, the tree cut rounds' code, the end state,
// and the pseudo-cost and strong-branching call sites.
#include "minlp/classic/standard_bb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "minlp/classic/bb_states.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_services.h"
#include "standard_bb_fixture.h"
#include "zorvan.h"

namespace classictest {
namespace {

constexpr double kHuge = 1e30;

NodeAnswer solvedAt(Bounds b, double obj = 1.0) { return {0, obj, b.first + 0.5, 0.0}; }
NodeAnswer pruned() { return {-204, 0.0, 0.0, 0.0}; }

// The two halves of b split at its middle.
std::vector<Bounds> halves(Bounds b) {
  const double mid = b.first + (b.second - b.first) * 0.5;
  return {{b.first, std::floor(mid)}, {std::ceil(mid), b.second}};
}

std::vector<Bounds> sorted(std::vector<Bounds> v) {
  std::sort(v.begin(), v.end());
  return v;
}

using StandardBB = StandardBBTest;

TEST_F(StandardBB, FailedSolveIsBranchedAtTheMidpointsUnlessInfeasibilityIsTrusted) {
  struct Case {
    int32_t rc;
    double absFeas;
    bool branched;
  };
  for (const Case &k : {Case{-201, 1e-6, true}, Case{-201, 1e-3, false}, Case{-204, 1e-6, false},
                        Case{-205, 1e-6, false}, Case{-410, 1e-3, true}}) {
    SCOPED_TRACE(k.rc);
    solvedBounds.clear();
    log.clear();
    answer = [&](int32_t i, Bounds) { return i == 0 ? NodeAnswer{k.rc, 1.0, 0.0, k.absFeas} : pruned(); };
    start(5.5);
    EXPECT_EQ(run(), -413);
    ASSERT_EQ(solvedBounds.size(), k.branched ? 4u : 2u);
    if (k.branched) {
      // The node's own halves come next, before the root's other child.
      EXPECT_EQ(sorted({solvedBounds[1], solvedBounds[2]}), halves(solvedBounds[0]));
    }
    const std::vector<std::string> lines = mipNodeLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].find(" pr ") != std::string::npos, !k.branched) << lines[0];
  }
}

TEST_F(StandardBB, IntegerRangesBeyondBndrangeKeepTheSolvePointForBranching) {
  struct Case {
    double lo, up, x, expected;
  };
  const Case cases[] = {{0, 11, 3.3, 5.5},     {-kHuge, kHuge, 0.5, 0.5}, {-kHuge, kHuge, NAN, 0.0},
                        {-kHuge, 4, 7.5, 4.0}, {2, kHuge, -3.5, 2.0},     {-kHuge, kHuge, INFINITY, 0.0}};
  start(0.5);
  for (const Case &k : cases) {
    workLo[0] = k.lo;
    workUp[0] = k.up;
    double value = k.x;
    BBsetIntegersToMidpoints(bb, TREEgetRoot(tree), &value);
    EXPECT_EQ(value, k.expected) << k.lo << " " << k.up << " " << k.x;
  }
  // A free integer variable whose solve failed still splits into two
  // strictly smaller ranges.
  workLo[0] = -kHuge;
  workUp[0] = kHuge;
  answer = [](int32_t i, Bounds b) {
    const double x = b.first > -1e20 ? b.first + 0.5 : b.second - 0.5;
    return i == 0 ? NodeAnswer{-410, 1.0, x, 0.0} : pruned();
  };
  start(0.5);
  EXPECT_EQ(run(), -413);
  ASSERT_EQ(solvedBounds.size(), 4u);
  for (int i : {1, 2}) {
    EXPECT_GE(solvedBounds[i].first, solvedBounds[0].first);
    EXPECT_LE(solvedBounds[i].second, solvedBounds[0].second);
    EXPECT_NE(solvedBounds[i], solvedBounds[0]);
  }
}

TEST_F(StandardBB, HeuristicTerminationEndsAtTwiceTheFirstLeaf) {
  workUp[0] = 1000.0;
  setInt(ZV_PARAM_MIP_TERMINATE, 2);
  for (const bool incumbent : {false, true}) {
    SCOPED_TRACE(incumbent);
    solvedBounds.clear();
    answer = [](int32_t i, Bounds b) { return i == 2 ? pruned() : solvedAt(b); };
    start(500.5);
    if (incumbent) {
      solver.nHaveIncumbent = 1;
      solver.dIncumbentObj = 1e6;
    }
    EXPECT_EQ(run(), incumbent ? -406 : -416);
    EXPECT_EQ(bb->nHeurNodeMark, 4);  // root 1, the third child 4
    EXPECT_EQ(MINLPgetNumNodes(&solver), 8);
    EXPECT_EQ(solvedBounds.size(), 7u);
  }
}

TEST_F(StandardBB, RelaxationSkipFollowsTheStrategyAndTheGuide) {
  struct Case {
    int terminate, strategy;
    double guide;
    bool fixed;
    int32_t skip;
    double guideAfter;
  };
  const Case cases[] = {{2, 1, 5.0, false, 1, 5.0},   {2, 2, 1.9, false, 1, 1.9},  {2, 2, 2.0, false, 0, 0.0},
                        {2, 3, 0.32, false, 1, 0.32}, {2, 3, 0.33, false, 0, 0.0}, {2, 0, 0.1, false, 0, 0.0},
                        {1, 1, 0.1, false, 0, 0.1},   {2, 1, 0.1, true, 0, 0.1}};
  start(5.5);
  for (const Case &k : cases) {
    setInt(ZV_PARAM_MIP_TERMINATE, k.terminate);
    setInt(ZV_PARAM_MIP_HEUR_STRATEGY, k.strategy);
    MINLPnode *node = child(TREEgetRoot(tree), 1);
    if (k.fixed) NODEsetBranchVar(node, zc.get(), 0, NODE_BRANCH_DOWN, 3.0, 3.0, workLo.data(), workUp.data(), nullptr);
    NODEsetGuide(node, k.guide);
    EXPECT_EQ(NODEskipRelaxation(zc.get(), node), k.skip) << k.strategy << " " << k.guide;
    EXPECT_EQ(NODEgetGuide(node), k.guideAfter);
    NODEsetStatus(NODE_STATUS_INFEASIBLE, node, 0);
  }
}

class StandardBBPools : public StandardBBTest {
 protected:
  StandardBBPools() : StandardBBTest(0.0, 1000.0, 1) {}
};

TEST_F(StandardBBPools, OutputIntervalKeepsEveryTenthLineAndTheMarkedOnes) {
  setInt(ZV_PARAM_MIP_OUTINTERVAL, 10);
  // Twelve fractional nodes, then an integral one whose fixed-integer solve
  // gives an incumbent at the root's bound: the gap closes.
  answer = [](int32_t i, Bounds b) {
    if (i < 12) return solvedAt(b);
    return NodeAnswer{0, 1.0, b.first, 0.0};
  };
  start(500.5);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(solvedBounds.size(), 14u);
  EXPECT_EQ(MINLPgetNumNodes(&solver), 14);
  EXPECT_EQ(obj, 1.0);
  EXPECT_EQ(x[0], solvedBounds.back().first);
  const std::vector<std::string> lines = mipNodeLines(log);
  ASSERT_EQ(lines.size(), 3u) << log;
  EXPECT_EQ(lines[0].rfind("      10  ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("*     14  ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" f "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("*     14  ", 0), 0u) << lines[2];
  // Cuts were separated for each branched child, with its pool, and never
  // for the integer feasible node, whose pools are gone.
  EXPECT_EQ(cutCalls.size(), 12u);
  for (const auto &call : cutCalls) EXPECT_GE(call.first, 0);
}

TEST_F(StandardBBPools, TreeCutRoundsKeepTheCodeOfTheLastSolve) {
  setInt(ZV_PARAM_MIP_CUTTINGPLANE, 2);
  workUp[0] = 11.0;
  // The node is solved at objective 5, a round re-solves it with rc.
  for (const int32_t rc : {-504, -410}) {
    SCOPED_TRACE(rc);
    solvedBounds.clear();
    cutCalls.clear();
    log.clear();
    answer = [rc](int32_t i, Bounds b) {
      if (i == 0) return solvedAt(b, 5.0);
      return i == 1 ? NodeAnswer{rc, 3.0, 0.0, 0.0} : pruned();
    };
    start(5.5);
    const int code = run();
    ASSERT_GE(solvedBounds.size(), 2u);
    EXPECT_EQ(solvedBounds[1], solvedBounds[0]);  // the round's re-solve
    ASSERT_FALSE(cutCalls.empty());
    if (rc == -504) {
      EXPECT_EQ(code, -504);
      EXPECT_EQ(bb->nState, BB_STATE_FINISHED);
      EXPECT_EQ(solvedBounds.size(), 2u);
    } else {
      // A failed solve is no bound: the node is branched at its midpoints.
      EXPECT_EQ(code, -413);
      EXPECT_NE(log.find("FAILED -410"), std::string::npos) << log;
      ASSERT_EQ(solvedBounds.size(), 5u);
      EXPECT_EQ(sorted({solvedBounds[2], solvedBounds[3]}), halves(solvedBounds[0]));
      EXPECT_EQ(MINLPgetRootBound(&solver), 1.0);
    }
  }
}

TEST_F(StandardBB, EmptyTreeEndsAtOnceWithTheIncumbentCopied) {
  for (const bool incumbent : {false, true}) {
    SCOPED_TRACE(incumbent);
    start(5.5);
    ASSERT_EQ(TREEselectNode(nullptr, tree, DBL_MAX), TREEgetRoot(tree));
    if (incumbent) {
      const double point[] = {3.0};
      MINLPsetIncumbent(&solver, point, nullptr, nullptr, 7.0, 0.0, 0.0, 0.0, 0.0);
      NODEsetBound(TREEgetRoot(tree), -100.0);
    }
    EXPECT_EQ(run(), incumbent ? -403 : -413);
    EXPECT_TRUE(solvedBounds.empty());
    EXPECT_EQ(x[0], incumbent ? 3.0 : 5.5);
    if (incumbent) {
      EXPECT_EQ(obj, 7.0);
    }
  }
}

TEST_F(StandardBB, GapTestComesBeforeTheTimeTest) {
  // Incumbent 0: the relative gap is the absolute one over 1.
  struct Case {
    double bound;
    int rc;
  };
  ASSERT_EQ(ZV_set_param_by_name(zc.get(), "mip_maxtime_real", 1e-9), 0);
  for (const Case &k : {Case{-5e-5, 0}, Case{-2e-4, -401}}) {
    SCOPED_TRACE(k.bound);
    start(5.5);
    const double point[] = {2.0};
    MINLPsetIncumbent(&solver, point, nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, 0.0);
    NODEsetBound(TREEgetRoot(tree), k.bound);
    EXPECT_EQ(run(), k.rc);
    EXPECT_TRUE(solvedBounds.empty());
    EXPECT_EQ(x[0], k.rc == 0 ? 2.0 : 5.5);
  }
}

TEST_F(StandardBB, AStoppedNodeSharingTheRootsSubproblemLeavesItToTheRoot) {
  for (const int32_t rc : {-503, -504}) {
    SCOPED_TRACE(rc);
    solvedBounds.clear();
    answer = [rc](int32_t, Bounds) { return NodeAnswer{rc, 0.0, 0.0, 0.0}; };
    startSharingRoot(5.5);
    ZV_context *rootSub = TREEgetRoot(tree)->pSubCtx;
    ASSERT_NE(rootSub, nullptr);
    EXPECT_EQ(run(), rc);
    ASSERT_EQ(solvedBounds.size(), 1u);
    // The node dropped its handles; the root still holds the context and
    // releases it once with the tree.
    EXPECT_EQ(bb->pNode->pSubCtx, nullptr);
    EXPECT_EQ(TREEgetRoot(tree)->pSubCtx, rootSub);
  }
}

TEST_F(StandardBB, ACallAfterTheEndIsRefused) {
  answer = [](int32_t, Bounds) { return pruned(); };
  start(5.5);
  EXPECT_EQ(run(), -413);
  log.clear();
  EXPECT_EQ(run(), -600);
  EXPECT_EQ(log.rfind("ERROR: ", 0), 0u) << log;
  EXPECT_EQ(solvedBounds.size(), 2u);
}

TEST_F(StandardBB, NodeLinesOfFailedSolves) {
  struct Case {
    int32_t rc;
    const char *text;
  };
  start(5.5);
  for (const Case &k : {Case{-201, "   INFEASIBLE  pr"}, Case{-300, "    UNBOUNDED  pr"},
                        Case{-999, "  NORELAX -999 pr"}, Case{-410, "   FAILED -410 pr"}}) {
    log.clear();
    BBprintNodeLine(bb, -1, k.rc, BB_MARK_PRUNED, 0.0);
    const std::string bounds = "    1.000000e+00" + std::string(17, ' ') + "\n";
    EXPECT_EQ(log, std::string("       1       1          ") + k.text + bounds);
  }
}

// A heuristic that finds a point (objective 5, the node's relaxation 1)
// leaves it as the incumbent; the node is then branched at its own
// relaxation point.
int foundByDive(ZV_context *, MINLPnode *, double *x, double *, int, double *obj, double *, double *, double *,
                double *, double *, void *, int32_t *iters, double *absFeas, double *relFeas, double *absOpt,
                double *relOpt, float *time) {
  x[0] = 42.0;
  *obj = 5.0;
  *iters = 1;
  *absFeas = *relFeas = *absOpt = *relOpt = 0.0;
  *time = 0.0f;
  return 1;
}

int foundByRounding(MINLPround *, MINLPsolver *solver, MINLPnode *, MINLPlincons *, double *x, double *, int,
                    double *obj, double *, double *, double *, double *, double *, void *, double *absFeas,
                    double *relFeas, double *absOpt, double *relOpt) {
  if (MINLPhasIncumbent(solver) != 0) return -1;
  x[0] = 42.0;
  *obj = 5.0;
  *absFeas = *relFeas = *absOpt = *relOpt = 0.0;
  return 0;
}

TEST_F(StandardBB, NodeHeuristicsKeepTheirPointAndBranchAtTheNodes) {
  for (const bool dive : {true, false}) {
    for (const int terminate : {0, 1}) {
      SCOPED_TRACE(std::string(dive ? "dive" : "rounding") + ", mip_terminate " + std::to_string(terminate));
      solvedBounds.clear();
      log.clear();
      setInt(ZV_PARAM_MIP_HEUR_DIVING, dive ? 1 : 0);
      setInt(ZV_PARAM_MIP_ROUNDING, dive ? 0 : 1);
      setInt(ZV_PARAM_MIP_TERMINATE, terminate);
      start(5.5);
      bb->pDive = foundByDive;
      bb->pRounding = foundByRounding;
      solver.nNumNodes = 998;  // the first node is the 999th: a dive runs
      const int rc = run();
      EXPECT_EQ(MINLPgetIncumbentObj(&solver), 5.0);
      EXPECT_EQ(solver.pIncumbentX[0], 42.0);
      EXPECT_EQ(log.find("r  ") != std::string::npos, !dive) << log;  // the rounding line
      if (terminate == 1) {
        EXPECT_EQ(rc, -404);
        EXPECT_EQ(solvedBounds.size(), 1u);
        continue;
      }
      // The node solved at lo + 0.5 is split there (its children beat 5).
      EXPECT_EQ(rc, -403);
      ASSERT_GE(solvedBounds.size(), 3u);
      const Bounds b = solvedBounds[0];
      EXPECT_EQ(sorted({solvedBounds[1], solvedBounds[2]}),
                (std::vector<Bounds>{{b.first, b.first}, {b.first + 1.0, b.second}}));
    }
  }
}

TEST_F(StandardBB, SolvedChildrenTeachThePseudoCosts) {
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_PSEUDOCOST);
  setInt(ZV_PARAM_MIP_PSEUDOINIT, 1);
  setInt(ZV_PARAM_MIP_MAXNODES, 2);
  answer = [](int32_t, Bounds b) { return solvedAt(b, 3.0); };
  start(5.5);
  EXPECT_EQ(run(), -416);
  EXPECT_EQ(solvedKinds, (std::vector<int32_t>{0}));
  // The child moved the objective by 2 over its distance 0.5 from 5.5; the
  // other side takes the mean of the observed values.
  const int32_t dir = solvedBounds[0].second <= 5.0 ? NODE_BRANCH_DOWN : NODE_BRANCH_UP;
  const int32_t other = dir == NODE_BRANCH_DOWN ? NODE_BRANCH_UP : NODE_BRANCH_DOWN;
  EXPECT_EQ(PSEUDOgetCount(pseudo, 0, dir), 1);
  EXPECT_EQ(PSEUDOgetCount(pseudo, 0, other), 0);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 0, dir), 4.0, 1e-12);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 0, other), 4.0, 1e-12);
}

TEST_F(StandardBB, NodesTakeTheRootsSubproblemAndNewPools) {
  start(5.5);
  MINLPnode *node = child(TREEgetRoot(tree), 1);
  double arrays[9][1] = {};
  MINLPsubproblem *rec = reinterpret_cast<MINLPsubproblem *>(&arrays[0]);
  NODEuseRootSubproblem(zc.get(), rec, arrays[0], arrays[1], arrays[2], arrays[3], arrays[4], arrays[5], arrays[6],
                        arrays[7], arrays[8], node);
  EXPECT_EQ(node->pSubCtx, zc.get());
  EXPECT_EQ(node->pSubRec, rec);
  int k = 0;
  for (double **handle : NODEsubproblemArrays(node)) EXPECT_EQ(*handle, arrays[k++]) << k;
  EXPECT_EQ(node->nSubShared, 1);
  (void)NODEclearSubproblem(zc.get(), node, 0);

  // A second pool of a kind replaces the first.
  for (int round = 0; round < 2; ++round) {
    CUTSpool *own = NODEcreateOwnCutPool(zc.get(), node, 5);
    CUTSpool *inherited = NODEcreateInheritedCutPool(zc.get(), node, 5);
    EXPECT_EQ(NODEgetCutPool(node), own);
    EXPECT_EQ(NODEgetInheritedCutPool(node), inherited);
    EXPECT_EQ(own->kind, CUTS_POOL_OWN);
    EXPECT_EQ(inherited->kind, CUTS_POOL_INHERITED);
    EXPECT_EQ(own->owner, node);
  }
  NODEsetStatus(NODE_STATUS_INFEASIBLE, node, 1);  // releases both
}

class StandardBBStrong : public StandardBBTest {
 protected:
  StandardBBStrong() : StandardBBTest(0.0, 11.0, 1) { setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_STRONG); }
  bool trial(int32_t i) const { return solvedKinds[i] == 1; }
};

TEST_F(StandardBBStrong, AnInfeasibleTrialRequeuesTheNodeWithItsTightenedBound) {
  // The down side of the root is infeasible; the node is solved again on
  // [6, 11] before any child exists.
  answer = [this](int32_t i, Bounds b) {
    if (solvedKinds[i] == 1 && b.second <= 5.0) return NodeAnswer{-201, 0.0, 0.0, 0.0};
    if (solvedKinds[i] == 1) return solvedAt(b, 2.0);
    return i < 6 ? solvedAt(b, 2.0) : pruned();
  };
  start(5.5);
  EXPECT_EQ(run(), -413);
  size_t first = 0;
  while (first < solvedKinds.size() && trial(static_cast<int32_t>(first))) ++first;
  ASSERT_LT(first, solvedKinds.size());
  EXPECT_EQ(first, 2u);  // both sides of the root were tried
  EXPECT_EQ(solvedBounds[first], (Bounds{6.0, 11.0}));
  // No cut was separated from a trial's subproblem.
  for (const auto &call : cutCalls) EXPECT_EQ(call.second, 0) << call.first;
}

TEST_F(StandardBBStrong, BothSidesInfeasiblePruneTheNode) {
  answer = [](int32_t, Bounds) { return NodeAnswer{-201, 0.0, 0.0, 0.0}; };
  start(5.5);
  EXPECT_EQ(run(), -413);
  EXPECT_EQ(solvedKinds, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(NODEgetBound(TREEgetRoot(tree)), DBL_MAX);
  EXPECT_NE(log.find("INFEASIBLE  pr"), std::string::npos) << log;
  EXPECT_EQ(x[0], 5.5);  // the node's point is back
}

TEST_F(StandardBBStrong, CutsAreSeparatedOnlyAtNodesWhoseSubproblemIsTheirOwn) {
  setInt(ZV_PARAM_MIP_STRONG_LEVEL, 0);  // the root only
  setInt(ZV_PARAM_MIP_MAXNODES, 5);
  answer = [](int32_t, Bounds b) { return solvedAt(b, 2.0); };
  start(5.5);
  EXPECT_EQ(run(), -416);
  EXPECT_EQ(std::count(solvedKinds.begin(), solvedKinds.end(), 1), 2);
  ASSERT_FALSE(cutCalls.empty());
  for (const auto &call : cutCalls) {
    EXPECT_EQ(call.second, 0) << call.first;
    EXPECT_NE(call.first, kNodeRootId);
  }
}

}  // namespace
}  // namespace classictest
