// Strong branching at a node with a scripted node solve: the candidate
// order and limits, the stop after evaluations without a better score,
// infeasible trials tightening the node or proving it infeasible, crossed
// bounds, the restored point and the early exits; and one run with real
// solves of the callback MIQP.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "builder_fixtures.h"
#include "classic_fixtures.h"
#include "context/alloc.h"
#include "linalg/timers.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/strong_branching.h"
#include "minlp/driver/mip_timers.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

using Trial = std::pair<int32_t, int32_t>;  // (variable, direction)

// What the scripted solve returns for each trial (default: solved at the
// node's objective plus gain per unit times the distance), and what it saw.
struct Script {
  MINLPsbranch *sb = nullptr;
  std::map<Trial, int32_t> codes;
  std::map<int32_t, double> gains;  // unit gain by variable, default 1
  std::vector<Trial> trials;
  std::vector<std::pair<double, double>> trialBounds;  // of the trial's variable in its subproblem
  int32_t sawTrialKind = 1;
};

int32_t scriptedSolve(MINLPnode *node, double xOut[], double *, double *objOut, double *, void *user,
                      int32_t *iters, double *, double *, double *, double *, float *evalTime) {
  auto *s = static_cast<Script *>(user);
  const int32_t k = s->sb->pOrder[s->sb->nPos];
  const Trial t{s->sb->pVar[k], s->sb->pDir[k]};
  s->trials.push_back(t);
  s->sawTrialKind &= node->nSubSBranch;
  const BuiltSubproblem b = readSubproblem(node->pSubCtx);
  s->trialBounds.emplace_back(b.xLo[t.first], b.xUp[t.first]);
  const double xv = s->sb->pNodeX[t.first];
  const double dist = t.second == NODE_BRANCH_DOWN ? xv - std::floor(xv) : std::ceil(xv) - xv;
  const auto gain = s->gains.find(t.first);
  *objOut = s->sb->dNodeObj + (gain != s->gains.end() ? gain->second : 1.0) * dist;
  for (int32_t j = 0; j < node->pSubRec->nAppN; ++j) xOut[j] = 99.0;
  *iters = 1;
  *evalTime = 0.0f;
  const auto code = s->codes.find(t);
  return code != s->codes.end() ? code->second : 0;
}

// Six integer variables in [0, 10]; the node under test is the root, solved
// at x with objective 1.
class ClassicStrongBranching : public ClassicTest {
 protected:
  ClassicStrongBranching() : ClassicTest(6, 0) {
    for (int j = 1; j < 6; j += 2) EXPECT_EQ(ZV_set_var_type(zc.get(), j, ZVL_VARTYPE_INTEGER), 0);
    setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_STRONG);
    makeTree(TREE_SELECT_DEPTH_FIRST, 0);
    solver.pCtx = zc.get();
    solver.pTree = tree;
    solver.pXLoBnds = workLo.data();
    solver.pXUpBnds = workUp.data();
    freshPseudo();
  }
  // Distinct scores: variable j's pair of candidates ranks (j + 1)-th.
  void freshPseudo() {
    PSEUDOfree(pseudo, zc.get());
    pseudo = PSEUDOcreate(zc.get());
    for (int32_t j = 0; j < 6; ++j) pseudo->pDownValue[j] = pseudo->pUpValue[j] = 6.0 - j;
  }
  ~ClassicStrongBranching() override {
    SBRANCHfree(sb);
    PSEUDOfree(pseudo, zc.get());
  }
  void setInt(int id, int value) { ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0); }
  MINLPnode *node() const { return TREEgetRoot(tree); }
  void storePoint(MINLPnode *n, const std::vector<double> &x) {
    allocDoubles(zc.get(), &n->pRelaxX, x.size());
    std::copy(x.begin(), x.end(), n->pRelaxX);
    n->nRelaxNumVars = static_cast<int32_t>(x.size());
    n->nHaveRelaxSol = 1;
    n->dRelaxObj = 1.0;
  }
  // A new record, prepared at the node; 1 when there is something to do.
  int32_t init(MINLPnode *n) {
    SBRANCHfree(sb);
    sb = SBRANCHcreate(zc.get(), 0, nullptr);
    sb->pSolve = scriptedSolve;
    script.sb = sb;
    return SBRANCHinit(pseudo, n, sb);
  }
  // Steps until strong branching ends; the number of steps.
  int32_t run(MINLPnode *n, int32_t maxSteps = 100) {
    int32_t steps = 0;
    while (steps < maxSteps) {
      ++steps;
      if (step(n) < 0) break;
    }
    return steps;
  }
  int32_t step(MINLPnode *n) {
    return NODEstrongBranch(sb, &solver, pseudo, n, nullptr, x.data(), lambda.data(), &obj, c.data(), &script,
                            &iters, &err[0], &err[1], &err[2], &err[3], &evalTime);
  }

  std::vector<double> workLo = std::vector<double>(6, 0.0), workUp = std::vector<double>(6, 10.0);
  std::vector<double> x = std::vector<double>(6, 0.0), lambda = std::vector<double>(6, 0.0), c;
  double obj = 0.0, err[4] = {};
  int32_t iters = 0;
  float evalTime = 0.0f;
  MINLPsolver solver{};
  MINLPpseudo *pseudo = nullptr;
  MINLPsbranch *sb = nullptr;
  Script script;
  const std::vector<double> halves = std::vector<double>(6, 2.5);
};

TEST_F(ClassicStrongBranching, CandidatesByDescendingScoreUpToTwiceTheLimit) {
  storePoint(node(), {2.5, 3.0, 2.5, 7.25, 4.0, 1.0});  // 1, 4 and 5 integral
  setInt(ZV_PARAM_MIP_STRONG_CANDLIM, 1);
  ASSERT_EQ(init(node()), 1);
  EXPECT_EQ(run(node()), 3);  // the third call stops at the limit
  ASSERT_EQ(script.trials.size(), 2u);
  EXPECT_EQ(script.trials[0].first, 0);
  EXPECT_EQ(script.trials[1].first, 0);
  // Every trial is a strong-branching subproblem with its side of x0 cut.
  EXPECT_EQ(script.sawTrialKind, 1);
  const std::pair<double, double> down{0.0, 2.0}, up{3.0, 10.0};
  EXPECT_EQ(script.trialBounds[0], script.trials[0].second == NODE_BRANCH_DOWN ? down : up);
  EXPECT_EQ(SBRANCHreplacedSubproblem(sb), 1);
  EXPECT_EQ(MINLPgetNumSubproblems(&solver), 2);

  // Without a limit every fractional variable is tried, both ways, by rank;
  // integral variables never are.
  setInt(ZV_PARAM_MIP_STRONG_CANDLIM, 128);
  freshPseudo();
  script.trials.clear();
  ASSERT_EQ(init(node()), 1);
  EXPECT_EQ(run(node()), 7);
  std::vector<int32_t> vars;
  for (const Trial &t : script.trials) vars.push_back(t.first);
  EXPECT_EQ(vars, (std::vector<int32_t>{0, 0, 2, 2, 3, 3}));
  EXPECT_EQ(SBRANCHgetResolve(sb) + SBRANCHgetInfeasible(sb), 0);
  // Each solved trial became an observation: gain 1 per unit.
  for (int32_t j : {0, 2, 3}) {
    EXPECT_EQ(PSEUDOgetCount(pseudo, j, NODE_BRANCH_DOWN), 1) << j;
    EXPECT_NEAR(PSEUDOgetValue(pseudo, j, NODE_BRANCH_UP), 1.0, 1e-12) << j;
  }
}

TEST_F(ClassicStrongBranching, StopsAfterFourCountedTrialsWithoutABetterScore) {
  storePoint(node(), halves);
  // Gains fall with the rank, so only the first variable's score is a best.
  for (int32_t j = 0; j < 6; ++j) script.gains[j] = 6.0 - j;
  ASSERT_EQ(init(node()), 1);
  run(node());
  // A variable's first trial leaves its other side unobserved and does not
  // count: the stop comes after five variables, not five trials.
  EXPECT_EQ(script.trials.size(), 10u);
  EXPECT_EQ(sb->nNoImprove, 4);

  // With every side already observed each trial counts.
  for (int32_t j = 0; j < 6; ++j) pseudo->pDownCount[j] = pseudo->pUpCount[j] = 1;
  script.trials.clear();
  ASSERT_EQ(init(node()), 1);
  run(node());
  EXPECT_EQ(script.trials.size(), 5u);
}

TEST_F(ClassicStrongBranching, PseudoCostRuleTriesOnlyUnobservedSides) {
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_PSEUDOCOST);
  storePoint(node(), {2.5, 3.0, 3.0, 3.0, 3.0, 2.5});
  PSEUDOsetFromStrong(zc.get(), 0, NODE_BRANCH_DOWN, pseudo, 1.0);
  PSEUDOsetFromStrong(zc.get(), 5, NODE_BRANCH_DOWN, pseudo, 1.0);
  PSEUDOsetFromStrong(zc.get(), 5, NODE_BRANCH_UP, pseudo, 1.0);
  ASSERT_EQ(init(node()), 1);
  run(node());
  EXPECT_EQ(script.trials, (std::vector<Trial>{{0, NODE_BRANCH_UP}}));
}

TEST_F(ClassicStrongBranching, InfeasibleTrialsTightenTheNodeOrProveItInfeasible) {
  struct Case {
    const char *what;
    std::vector<int32_t> infeasibleDirs;
    int32_t decisionVar;  // the node's own variable decision, -1 none
    double lo, up;        // the node's bounds on x1 afterwards
    int32_t resolve, infeasible, decType;
  };
  const Case cases[] = {
      {"down infeasible", {NODE_BRANCH_DOWN}, -1, 3.0, 10.0, 1, 0, NODE_DECISION_STRONG_MARK},
      {"up infeasible", {NODE_BRANCH_UP}, -1, 0.0, 2.0, 1, 0, NODE_DECISION_STRONG_MARK},
      {"both infeasible", {NODE_BRANCH_DOWN, NODE_BRANCH_UP}, -1, 3.0, 2.0, 1, 1, NODE_DECISION_STRONG_MARK},
      {"down infeasible below a decision", {NODE_BRANCH_DOWN}, 4, 3.0, 10.0, 1, 0, NODE_DECISION_VARIABLE},
  };
  for (const Case &c : cases) {
    MINLPnode *n = TREEnewNode(tree, node(), 0);
    if (c.decisionVar >= 0) {
      NODEsetBranchVar(n, zc.get(), c.decisionVar, NODE_BRANCH_DOWN, 0.0, 3.0, workLo.data(), workUp.data(), nullptr);
    }
    storePoint(n, {3.0, 2.5, 3.0, 3.0, 3.0, 3.0});
    script.codes.clear();
    script.trials.clear();
    for (int32_t dir : c.infeasibleDirs) script.codes[{1, dir}] = -200;
    ASSERT_EQ(init(n), 1) << c.what;
    run(n);
    EXPECT_EQ(script.trials.size(), 2u) << c.what;
    EXPECT_EQ(NODEgetVarLoBnd(n, workLo.data(), 1), c.lo) << c.what;
    EXPECT_EQ(NODEgetVarUpBnd(n, workUp.data(), 1), c.up) << c.what;
    EXPECT_EQ(SBRANCHgetResolve(sb), c.resolve) << c.what;
    EXPECT_EQ(SBRANCHgetInfeasible(sb), c.infeasible) << c.what;
    EXPECT_EQ(n->nBranchDecType, c.decType) << c.what;
  }
}

TEST_F(ClassicStrongBranching, CrossedBoundsEndWithoutFlags) {
  // The node keeps x0 in [3, 10] while its point has x0 = 2.5: the down
  // trial of x0 would be empty.
  MINLPnode *n = TREEnewNode(tree, node(), 0);
  NODEsetBranchVar(n, zc.get(), 0, NODE_BRANCH_UP, 3.0, 10.0, workLo.data(), workUp.data(), nullptr);
  storePoint(n, {2.5, 3.0, 3.0, 3.0, 3.0, 3.0});
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_PSEUDOCOST);
  pseudo->pUpCount[0] = 1;  // only the down side is tried
  ASSERT_EQ(init(n), 1);
  EXPECT_EQ(sb->pDir[sb->pOrder[sb->nPos]], NODE_BRANCH_DOWN);
  EXPECT_EQ(step(n), -1);
  EXPECT_TRUE(script.trials.empty());
  EXPECT_EQ(SBRANCHgetResolve(sb) + SBRANCHgetInfeasible(sb) + SBRANCHreplacedSubproblem(sb), 0);
  EXPECT_EQ(MINLPgetNumSubproblems(&solver), 0);
}

TEST_F(ClassicStrongBranching, RestoresTheNodePointAndExitsEarly) {
  storePoint(node(), halves);
  ASSERT_EQ(init(node()), 1);
  run(node());
  EXPECT_EQ(x, std::vector<double>(6, 99.0));  // the last trial's point
  SBRANCHrestorePoint(sb, x.data());
  EXPECT_EQ(x, halves);

  // A node without a stored point: nothing to do, and x is not overwritten
  // with the previous node's point.
  MINLPnode *bare = TREEnewNode(tree, node(), 0);
  SBRANCHfree(sb);
  sb = SBRANCHcreate(zc.get(), 0, nullptr);
  sb->pSolve = scriptedSolve;
  script.sb = sb;
  ASSERT_EQ(SBRANCHinit(pseudo, node(), sb), 1);
  EXPECT_EQ(SBRANCHinit(pseudo, bare, sb), 0);
  EXPECT_EQ(step(bare), -1);
  x.assign(6, 7.0);
  SBRANCHrestorePoint(sb, x.data());
  EXPECT_EQ(x, std::vector<double>(6, 7.0));

  // The most fractional rule never strong-branches.
  script.trials.clear();
  ASSERT_EQ(init(node()), 1);
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_MOSTFRAC);
  EXPECT_EQ(step(node()), -1);
  EXPECT_TRUE(script.trials.empty());
}

TEST_F(ClassicStrongBranching, AppliesUnderTheStrongRulesUpToTheStrongLevel) {
  MINLPnode *depth1 = TREEnewNode(tree, node(), 0);
  MINLPnode *depth2 = TREEnewNode(tree, depth1, 0);
  struct Case {
    int32_t rule, pseudoinit, strongLevel;
    std::vector<int32_t> applies;  // at depths 0, 1, 2
  };
  const Case cases[] = {
      {ZV_MIP_BRANCH_STRONG, ZV_MIP_PSEUDOINIT_AUTO, 1, {1, 1, 0}},
      {ZV_MIP_BRANCH_STRONG, ZV_MIP_PSEUDOINIT_AUTO, 0, {1, 0, 0}},
      {ZV_MIP_BRANCH_PSEUDOCOST, ZV_MIP_PSEUDOINIT_STRONG, 2, {1, 1, 1}},
      {ZV_MIP_BRANCH_PSEUDOCOST, ZV_MIP_PSEUDOINIT_AVE, 2, {0, 0, 0}},
      {ZV_MIP_BRANCH_MOSTFRAC, ZV_MIP_PSEUDOINIT_STRONG, 2, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    setInt(ZV_PARAM_MIP_BRANCHRULE, c.rule);
    setInt(ZV_PARAM_MIP_PSEUDOINIT, c.pseudoinit);
    setInt(ZV_PARAM_MIP_STRONG_LEVEL, c.strongLevel);
    std::vector<int32_t> applies;
    for (const MINLPnode *n : {node(), depth1, depth2}) applies.push_back(SBRANCHappliesAt(zc.get(), n));
    EXPECT_EQ(applies, c.applies) << c.rule << " " << c.pseudoinit << " " << c.strongLevel;
  }
}

// The callback MIQP's root relaxation (2.05, 0.95), f = 0.245, branched
// strongly with real trial solves.
TEST(ClassicStrongBranchingSolve, TrialsOfTheMiqpRootLearnTheirGains) {
  zvtest::ContextFixture zc;
  const zvtest::KnownMipModel known = zvtest::buildCallbackMiqp(zc.get());
  if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_STRONG), 0);
  std::vector<double> lo = {0.0, 0.0}, up = {5.0, 5.0};
  MINLPtree *tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
  MINLPnode *root = TREEgetRoot(tree);
  ASSERT_EQ(NODEinitAppRelaxation(zc.get(), nullptr, lo.data(), up.data(), root, 0), 1);
  std::vector<double> x(2), lambda(3), c(1);
  double obj = 0.0, e[4] = {};
  int32_t iters = 0;
  float evalTime = 0.0f;
  ASSERT_EQ(NODEsolveRelaxation(root, x.data(), lambda.data(), &obj, c.data(), nullptr, &iters, &e[0], &e[1], &e[2],
                                &e[3], &evalTime),
            0);
  EXPECT_NEAR(obj, known.relaxedF, 1e-5);
  NODEstoreRelaxSol(x.data(), root, obj);
  const std::vector<double> rootX = x;

  MINLPsolver solver{};
  solver.pCtx = zc.get();
  solver.pTree = tree;
  solver.pXLoBnds = lo.data();
  solver.pXUpBnds = up.data();
  MINLPpseudo *pseudo = PSEUDOcreate(zc.get());
  PSEUDOinitFromGradient(std::vector<double>{0.1, 0.1}.data(), pseudo);
  MINLPsbranch *sb = SBRANCHcreate(zc.get(), 0, nullptr);
  ASSERT_EQ(SBRANCHinit(pseudo, root, sb), 1);
  int32_t steps = 0;
  while (NODEstrongBranch(sb, &solver, pseudo, root, nullptr, x.data(), lambda.data(), &obj, c.data(), nullptr, &iters,
                          &e[0], &e[1], &e[2], &e[3], &evalTime) == 0) {
    ASSERT_LT(++steps, 10);
  }
  EXPECT_EQ(MINLPgetNumSubproblems(&solver), 4);
  // Each side's child is worse than the root: a positive gain per unit, and
  // the x0 <= 2 child reaches the integer optimum (2, 1) at f = 0.25.
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t dir : {NODE_BRANCH_DOWN, NODE_BRANCH_UP}) {
      EXPECT_EQ(PSEUDOgetCount(pseudo, j, dir), 1);
      EXPECT_GT(PSEUDOgetValue(pseudo, j, dir), 0.0);
    }
  }
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_DOWN), (0.25 - known.relaxedF) / 0.05, 1e-3);
  EXPECT_EQ(SBRANCHgetResolve(sb), 0);
  SBRANCHrestorePoint(sb, x.data());
  EXPECT_EQ(x, rootX);
  SBRANCHfree(sb);
  PSEUDOfree(pseudo, zc.get());
  TREEfree(tree, 0);
}

}  // namespace
}  // namespace classictest
