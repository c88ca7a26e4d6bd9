// Branching of the classic branch and bound on hand-made nodes: GUB splits,
// user priorities, rule 4's guided three-way split, most fractional, the
// two-way split of an integral or out-of-range value, the order of the
// children under mip_selectdir and the fixings GUB rows imply.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "classic_fixtures.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/pseudo_costs.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

using zorvan::MINLPgub;

// A GUB set of the given rows (kind, variables), in size order.
MINLPgub makeGubs(const std::vector<std::pair<int, std::vector<int>>> &rows) {
  MINLPgub gub;
  gub.nNumGubs = static_cast<int>(rows.size());
  // Row k owns pVars from pStart[k] up to but not including pStart[k + 1], so pStart has one entry
  // more than there are rows. Rows of 3 and 5 variables give pStart 0, 3, 8.
  gub.pStart.push_back(0);
  for (size_t k = 0; k < rows.size(); ++k) {
    gub.pKind.push_back(rows[k].first);
    gub.pCon.push_back(static_cast<int>(k));
    gub.pSize.push_back(static_cast<int>(rows[k].second.size()));
    gub.pVars.insert(gub.pVars.end(), rows[k].second.begin(), rows[k].second.end());
    gub.pStart.push_back(static_cast<int>(gub.pVars.size()));
  }
  std::vector<int> order(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) order[k] = static_cast<int>(k);
  // Longest row first, so sizes 3 and 5 give the order 1, 0. The stable sort keeps rows of equal
  // size in row order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return gub.pSize[a] > gub.pSize[b]; });
  gub.pOrder = order;
  return gub;
}

// n variables of one type in [lo, up] and a solver over a depth-first tree.
class BranchingTest : public ::testing::Test {
 protected:
  void model(int n, int type, double lo, double up) {
    zvtest::variables(zc.get(), std::vector<double>(n, lo), std::vector<double>(n, up), {});
    EXPECT_EQ(ZV_set_var_types_all(zc.get(), std::vector<int>(n, type).data()), 0);
    if (type == ZVL_VARTYPE_BINARY && (lo != 0.0 || up != 1.0)) {
      EXPECT_EQ(ZV_set_var_lobnds_all(zc.get(), std::vector<double>(n, lo).data()), 0);
      EXPECT_EQ(ZV_set_var_upbnds_all(zc.get(), std::vector<double>(n, up).data()), 0);
    }
    workLo.assign(n, lo);
    workUp.assign(n, up);
    rootX.assign(n, 0.0);
    tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
    solver.pCtx = zc.get();
    solver.pTree = tree;
    // The solver holds raw pointers into these vectors. Tests may overwrite elements or assign the
    // same number of them, but a growing vector would move its storage and leave the pointers
    // dangling.
    solver.pXLoBnds = workLo.data();
    solver.pXUpBnds = workUp.data();
    solver.pRootX = rootX.data();
  }
  // The body runs before the members are destroyed, so the tree is freed while its context still
  // exists.
  ~BranchingTest() override { TREEfree(tree, 0); }
  MINLPnode *root() const { return TREEgetRoot(tree); }
  void setInt(int id, int value) { ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0); }
  // Bounds of j in each of the root's three child slots ({1, -1} for none).
  std::vector<std::pair<double, double>> childRanges(int32_t j) const {
    std::vector<std::pair<double, double>> out;
    // Bounds are looked up through the node, falling back on the working bounds where no decision
    // applies; an absent child gives an empty range that cannot be mistaken for a real one.
    for (MINLPnode *c : root()->pChild) {
      out.emplace_back(c != nullptr ? NODEgetVarLoBnd(c, workLo.data(), j) : 1.0,
                       c != nullptr ? NODEgetVarUpBnd(c, workUp.data(), j) : -1.0);
    }
    return out;
  }

  zvtest::ContextFixture zc;
  MINLPtree *tree = nullptr;
  MINLPsolver solver{};
  std::vector<double> workLo, workUp, rootX;
};

using Ranges = std::vector<std::pair<double, double>>;

TEST_F(BranchingTest, GubRowSplitsOnlyPastThreeCountedMembers) {
  model(8, ZVL_VARTYPE_BINARY, 0.0, 1.0);
  setInt(ZV_PARAM_MIP_GUB_BRANCH, ZV_MIP_GUB_BRANCH_YES);
  // Row 0: three members, two fractional. Row 1: x0..x4 with x1, x3 fractional.
  const MINLPgub gub = makeGubs({{zorvan::kGubEquality, {5, 6, 7}}, {zorvan::kGubEquality, {0, 1, 2, 3, 4}}});
  solver.pGub = &gub;
  std::vector<double> x = {0.0, 0.5, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0};
  // The five members are parted into {2, 3} and {0, 1, 4}, with one fractional variable on each
  // side. Each child sets one part to zero, and as the row lets just one member be 1, every
  // feasible point survives in one of them. pOneVars lists the part that may still hold the 1, not
  // variables fixed to 1.
  EXPECT_EQ(NODEbranchOnGub(&solver, x.data(), root()), 1);
  MINLPnode *zeroA = NODEgetChild1(root()), *zeroB = NODEgetChild2(root());
  ASSERT_NE(zeroA, nullptr);
  ASSERT_NE(zeroB, nullptr);
  EXPECT_EQ(std::vector<int32_t>(zeroB->pZeroVars, zeroB->pZeroVars + zeroB->nNumZeroVars),
            (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(std::vector<int32_t>(zeroB->pOneVars, zeroB->pOneVars + zeroB->nNumOneVars),
            (std::vector<int32_t>{0, 1, 4}));
  EXPECT_EQ(std::vector<int32_t>(zeroA->pZeroVars, zeroA->pZeroVars + zeroA->nNumZeroVars),
            (std::vector<int32_t>{0, 1, 4}));
  EXPECT_EQ(zeroA->nBranchGub, 1);
  EXPECT_EQ(zeroB->nBranchGubCon, 1);
  // Side 0 is the zeroed part and 1 the other; -1 means the node was not split on that row.
  EXPECT_EQ(NODEgubSide(zeroB, 1, 3), 0);
  EXPECT_EQ(NODEgubSide(zeroB, 1, 4), 1);
  EXPECT_EQ(NODEgubSide(zeroB, 0, 4), -1);
  EXPECT_EQ(TREEselectNode(nullptr, tree, DBL_MAX), zeroA);  // pushed last
  EXPECT_EQ(TREEselectNode(nullptr, tree, DBL_MAX), zeroB);

  // Only the short row has two fractional members: variable branching.
  MINLPtree *other = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
  // After the swap the fixture owns the new tree and other the old one, which the test frees
  // itself at the end. The solver needs the new pointer too.
  std::swap(tree, other);
  solver.pTree = tree;
  x = {0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.25, 0.0};
  EXPECT_EQ(NODEbranchOnGub(&solver, x.data(), root()), 0);
  EXPECT_EQ(NODEbranch(&solver, x.data(), root()), 0);
  ASSERT_NE(NODEgetChild1(root()), nullptr);
  EXPECT_EQ(NODEgetBranchVar(NODEgetChild1(root())), 5);
  EXPECT_EQ(NODEgetChild1(root())->nBranchDecType, NODE_DECISION_VARIABLE);
  TREEfree(other, 0);
}

TEST_F(BranchingTest, MostFractionalAndPriorities) {
  model(3, ZVL_VARTYPE_INTEGER, 0.0, 10.0);
  EXPECT_EQ(NODEbranch(&solver, std::vector<double>{0.4, 2.5, 1.0}.data(), root()), 0);
  EXPECT_EQ(NODEgetBranchVar(NODEgetChild1(root())), 1);
  EXPECT_EQ(childRanges(1), (Ranges{{0, 2}, {3, 10}, {1, -1}}));

  // An integral point still branches, on the first free integer variable.
  MINLPnode *down = NODEgetChild1(root());
  // With x0 at 4.0 the children are x0 <= 4 and x0 >= 5: they part the range although the value
  // itself stays within the first.
  EXPECT_EQ(NODEbranch(&solver, std::vector<double>{4.0, 2.0, 1.0}.data(), down), 0);
  ASSERT_NE(NODEgetChild1(down), nullptr);
  EXPECT_EQ(NODEgetBranchVar(NODEgetChild1(down)), 0);
  EXPECT_EQ(NODEgetBranchUp(NODEgetChild1(down)), 4.0);
  EXPECT_EQ(NODEgetBranchLo(NODEgetChild2(down)), 5.0);

  // The largest priority of a fractional variable wins, the first on ties;
  // the most fractional variable (0.5) has no priority.
  const std::vector<int> priorities = {5, 0, 5};
  EXPECT_EQ(ZV_set_mip_branching_priorities_all(zc.get(), priorities.data()), 0);
  MINLPnode *up = NODEgetChild2(root());
  EXPECT_EQ(NODEbranch(&solver, std::vector<double>{0.2, 2.5, 0.9}.data(), up), 0);
  EXPECT_EQ(NODEgetBranchVar(NODEgetChild1(up)), 0);
}

TEST_F(BranchingTest, TwoWaySplitsOfIntegralAndOutOfRangeValues) {
  struct Case {
    double lo, up, a;
    Ranges expected;
  };
  const Case cases[] = {
      {0, 3, 3.0, {{0, 2}, {3, 3}, {1, -1}}},    // a at the upper bound
      {0, 3, 0.0, {{0, 0}, {1, 3}, {1, -1}}},    // a at the lower bound
      {0, 3, 2.0, {{0, 2}, {3, 3}, {1, -1}}},    // integral inside
      {0, 3, 1.5, {{0, 1}, {2, 3}, {1, -1}}},    // fractional
      {0, 3, 7.0, {{0, 2}, {3, 3}, {1, -1}}},    // above the range: clipped to 3
      {0, 3, -4.0, {{0, 0}, {1, 3}, {1, -1}}},   // below: clipped to 0
  };
  model(1, ZVL_VARTYPE_INTEGER, 0.0, 3.0);
  // An integral value normally goes to the down child, as 2.0 gives [0, 2] and [3, 3]. At the
  // upper bound that would leave the up child empty, so 3.0 goes to the up child instead, again
  // with [0, 2] and [3, 3]. Each case needs a new tree because the root keeps its children.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a);
    TREEfree(tree, 0);
    tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
    solver.pTree = tree;
    NODEbranchOnVariable(&solver, 0, root(), c.a);
    EXPECT_EQ(childRanges(0), c.expected);
  }
  // A variable fixed in the node makes no children.
  workLo[0] = workUp[0] = 2.0;
  TREEfree(tree, 0);
  tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
  solver.pTree = tree;
  NODEbranchOnVariable(&solver, 0, root(), 2.0);
  EXPECT_EQ(TREEgetNumActive(tree), 0);
}

TEST_F(BranchingTest, SelectDirectionOrdersTheChildrenForDepthFirst) {
  model(1, ZVL_VARTYPE_INTEGER, 0.0, 10.0);
  for (int dir : {ZV_MIP_SELECTDIR_DOWN, ZV_MIP_SELECTDIR_UP}) {
    SCOPED_TRACE(dir);
    setInt(ZV_PARAM_MIP_SELECTDIR, dir);
    TREEfree(tree, 0);
    tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
    solver.pTree = tree;
    // For both directions the down child is child 1 and the up child is child 2. The parameter
    // changes only which of them a depth-first tree selects first.
    NODEbranchOnVariable(&solver, 0, root(), 4.5);
    MINLPnode *first = TREEselectNode(nullptr, tree, DBL_MAX);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NODEgetBranchDir(first), dir == ZV_MIP_SELECTDIR_DOWN ? NODE_BRANCH_DOWN : NODE_BRANCH_UP);
    EXPECT_EQ(first, dir == ZV_MIP_SELECTDIR_DOWN ? NODEgetChild1(root()) : NODEgetChild2(root()));
  }
}

TEST_F(BranchingTest, GuidedRuleSplitsThreeWaysAtTheNearestNonzeroValue) {
  model(2, ZVL_VARTYPE_BINARY, 0.0, 1.0);
  EXPECT_EQ(ZV_set_var_type(zc.get(), 1, ZVL_VARTYPE_INTEGER), 0);
  EXPECT_EQ(ZV_set_var_upbnd(zc.get(), 1, 5.0), 0);
  workUp[1] = 5.0;
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_LESSFRAC);
  rootX = {0.2, 3.0};  // the integer sits at its root value, yet the binary is taken
  EXPECT_EQ(NODEbranch(&solver, rootX.data(), root()), 0);
  EXPECT_EQ(NODEgetBranchVar(NODEgetChild3(root())), 0);
  // The split value is 1, the nearest nonzero one: child 3 fixes x0 to 1, child 1 takes what lies
  // below and child 2 would take what lies above, which is empty for a binary.
  EXPECT_EQ(childRanges(0), (Ranges{{0, 0}, {1, -1}, {1, 1}}));
  EXPECT_DOUBLE_EQ(NODEgetGuide(NODEgetChild1(root())), 0.2);  // |0.2 - 0|
  EXPECT_DOUBLE_EQ(NODEgetGuide(NODEgetChild3(root())), 0.8);  // |0.2 - 1|
}

TEST_F(BranchingTest, GuidedRuleKeepsToTheBoundRange) {
  model(1, ZVL_VARTYPE_INTEGER, -DBL_MAX, DBL_MAX);
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_LESSFRAC);
  // Without reference solutions the only candidates are the infinite ends.
  EXPECT_EQ(NODEbranch(&solver, std::vector<double>{3.4}.data(), root()), 0);
  // NODEbranch returns 0 whether or not it makes children, so the active count is what tells the
  // two outcomes apart.
  EXPECT_EQ(TREEgetNumActive(tree), 0);

  std::vector<double> ref = {3.4};
  double *refs[] = {ref.data()};
  solver.nNumRefSols = 1;
  solver.pRefSols = refs;
  EXPECT_DOUBLE_EQ(MINLPrefDistance(&solver, 0, 4.0), 0.6);
  EXPECT_EQ(NODEbranch(&solver, ref.data(), root()), 0);
  // With 3.4 as reference 3 becomes the split value, 0.4 away against 0.6 for 4. The three
  // children cover the integers without overlap: up to 2, from 4, and 3 alone.
  EXPECT_EQ(childRanges(0), (Ranges{{-DBL_MAX, 2}, {4, DBL_MAX}, {3, 3}}));
}

TEST_F(BranchingTest, FixingABinaryFixesItsGubNeighbours) {
  model(5, ZVL_VARTYPE_BINARY, 0.0, 1.0);
  setInt(ZV_PARAM_MIP_IMPLICATNS, ZV_MIP_IMPLICATNS_YES);
  const MINLPgub gub = makeGubs({{zorvan::kGubInequality, {0, 1, 2}}, {zorvan::kGubEquality, {0, 3, 4}}});
  // The parent already fixes x2 to 0 by its own decision.
  MINLPnode *parent = TREEnewNode(tree, root(), 0);
  NODEsetBranchVar(parent, zc.get(), 2, NODE_BRANCH_DOWN, 0.0, 0.0, workLo.data(), workUp.data(), &gub);
  MINLPnode *one = TREEnewNode(tree, parent, 0);
  // x0 = 1 forces the other members of both rows to 0. Variable 2 is missing from the list because
  // the parent has already fixed it, so the implied fixings hold only what this node adds.
  NODEsetBranchVar(one, zc.get(), 0, NODE_BRANCH_UP, 1.0, 1.0, workLo.data(), workUp.data(), &gub);
  EXPECT_EQ(std::vector<int32_t>(one->pFixedVars, one->pFixedVars + one->nNumFixed),
            (std::vector<int32_t>{1, 3, 4}));
  for (int j : {1, 3, 4}) EXPECT_EQ(NODEgetVarUpBnd(one, workUp.data(), j), 0.0);
  EXPECT_EQ(NODEisVarFixed(one, 4), 1);

  // Down in the equality row with x4 fixed elsewhere: x3 is the last free member.
  MINLPnode *fixes4 = TREEnewNode(tree, root(), 0);
  // Passing no GUB set keeps this node to its own decision, x4 = 0.
  NODEsetBranchVar(fixes4, zc.get(), 4, NODE_BRANCH_DOWN, 0.0, 0.0, workLo.data(), workUp.data(), nullptr);
  MINLPnode *zero = TREEnewNode(tree, fixes4, 0);
  // x0 = 0 and x4 = 0 leave x3 as the one member that can bring the equality row to 1, so it is
  // fixed to 1. The inequality row may stay at 0 and implies nothing.
  NODEsetBranchVar(zero, zc.get(), 0, NODE_BRANCH_DOWN, 0.0, 0.0, workLo.data(), workUp.data(), &gub);
  ASSERT_EQ(zero->nNumFixed, 1);
  EXPECT_EQ(zero->pFixedVars[0], 3);
  EXPECT_EQ(zero->pFixedVals[0], 1.0);

  // Off: no implied fixings.
  setInt(ZV_PARAM_MIP_IMPLICATNS, ZV_MIP_IMPLICATNS_NO);
  MINLPnode *plain = TREEnewNode(tree, root(), 0);
  NODEsetBranchVar(plain, zc.get(), 0, NODE_BRANCH_UP, 1.0, 1.0, workLo.data(), workUp.data(), &gub);
  EXPECT_EQ(plain->nNumFixed, 0);
}

TEST_F(BranchingTest, FixedMeansOneDecisionGivesEqualBounds) {
  model(1, ZVL_VARTYPE_INTEGER, 0.0, 10.0);
  MINLPnode *a = TREEnewNode(tree, root(), 0);
  NODEsetBranchVar(a, zc.get(), 0, NODE_BRANCH_UP, 3.0, 10.0, workLo.data(), workUp.data(), nullptr);
  MINLPnode *b = TREEnewNode(tree, a, 0);
  NODEsetBranchVar(b, zc.get(), 0, NODE_BRANCH_DOWN, 0.0, 3.0, workLo.data(), workUp.data(), nullptr);
  // Bounds are gathered along the path to the root: lower 3 comes from a, upper 3 from b.
  EXPECT_EQ(NODEgetVarLoBnd(b, workLo.data(), 0), 3.0);
  EXPECT_EQ(NODEgetVarUpBnd(b, workUp.data(), 0), 3.0);
  EXPECT_EQ(NODEisVarFixed(b, 0), 0);  // the bounds meet only across two nodes
  // Now b holds both a lower and an upper bound of 3 by itself, which is what NODEisVarFixed()
  // asks for.
  NODEaddVarBound(b, zc.get(), 0, NODE_BOUND_LOWER, 3.0);
  EXPECT_EQ(NODEisVarFixed(b, 0), 1);
  EXPECT_EQ(NODEgetDecLoBnd(root(), 0), -DBL_MAX);
  EXPECT_EQ(NODEgetBranchVar(root()), -1);
  NODEmarkDecision(root());
  EXPECT_EQ(root()->nBranchDecType, NODE_DECISION_STRONG_MARK);
}

TEST_F(BranchingTest, DebugFileListsTheNewChildren) {
  model(5, ZVL_VARTYPE_BINARY, 0.0, 1.0);
  setInt(ZV_PARAM_MIP_GUB_BRANCH, ZV_MIP_GUB_BRANCH_YES);
  const MINLPgub gub = makeGubs({{zorvan::kGubEquality, {0, 1, 2, 3, 4}}});
  solver.pGub = &gub;
  DebugFile debug;
  solver.nDebug = 1;
  solver.fDebug = debug.get();
  EXPECT_EQ(NODEbranch(&solver, std::vector<double>{0.5, 0.5, 0.0, 0.0, 0.0}.data(), root()), 0);
  MINLPnode *child = NODEgetChild1(root());
  // This second split is needed for the plain two-children message, which does not occur inside
  // the longer GUB one.
  NODEbranchOnVariable(&solver, 2, child, 0.5);
  const std::string text = debug.text();
  for (const char *line : {"TBD counting GUB 0\n", "TBD   testing var 4\n", "TBD     yes its included (var 4)\n",
                           "TBD considering GUB 0, num frac 2, length 5\n",
                           "Added two new child nodes using GUB rule.\n", "Added two new child nodes.\n",
                           "New child 1\n", "New child 2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST(PseudoCostInit, GradientMagnitudesForIntegerVariables) {
  zvtest::ContextFixture zc;
  zvtest::variables(zc.get(), std::vector<double>(3, 0.0), std::vector<double>(3, 4.0), {});
  EXPECT_EQ(ZV_set_var_types_all(zc.get(), std::vector<int>{1, 0, 2}.data()), 0);
  MINLPpseudo *pseudo = PSEUDOcreate(zc.get());
  // Only the size of the gradient is kept, 3.0 for -3.0, and both directions start equal. Type 0
  // is continuous, so variable 1 gets -1.0 whatever its gradient.
  PSEUDOinitFromGradient(std::vector<double>{-3.0, 2.0, 0.5}.data(), pseudo);
  const std::vector<double> down(pseudo->pDownValue, pseudo->pDownValue + 3);
  const std::vector<double> up(pseudo->pUpValue, pseudo->pUpValue + 3);
  EXPECT_EQ(down, (std::vector<double>{3.0, -1.0, 0.5}));
  EXPECT_EQ(up, down);
  // The starting values count as no sample, so the counts stay at 0.
  EXPECT_EQ(pseudo->pDownCount[0] + pseudo->pUpCount[0], 0);
  PSEUDOfree(pseudo, zc.get());
}

}  // namespace
}  // namespace classictest
