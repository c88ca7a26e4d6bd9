// Node bounds: the worst bound where one is missing, the report of a released
// child to its parent, and the propagation up the ancestors for two-way and
// three-way splits.
#include <cfloat>
#include <cmath>
#include <vector>

#include "classic_fixtures.h"

namespace classictest {
namespace {

using NodeBounds = ClassicTest;

TEST_F(NodeBounds, AMissingBoundIsTheWorstOneAndInfeasibleTheBest) {
  for (int32_t goal : {0, 1}) {
    makeTree(TREE_SELECT_DEPTH_FIRST, goal);
    MINLPnode *node = child(TREEgetRoot(tree), 1);
    const double worst = goal == 1 ? DBL_MAX : -DBL_MAX;
    EXPECT_EQ(NODEgetBound(node), worst);
    NODEsetBoundInfeasible(node);
    EXPECT_EQ(NODEgetBound(node), -worst);
    NODEsetBound(node, 2.5);
    EXPECT_EQ(NODEgetBound(node), 2.5);
    // A child released without a bound reports the worst bound to its parent.
    MINLPnode *unbounded = child(TREEgetRoot(tree), 2);
    NODEsetStatus(NODE_STATUS_SUBPROBLEM_ERROR, unbounded, 0);
    EXPECT_EQ(TREEgetRoot(tree)->dChildBound[1], worst);
    EXPECT_EQ(TREEgetRoot(tree)->nChildStatus[1], NODE_STATUS_SUBPROBLEM_ERROR);
    NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, node, 0);
    EXPECT_EQ(TREEgetRoot(tree)->dChildBound[0], 2.5);
  }
}

// root (bound 1) -> parent (bound 3) -> children; the root's second child
// was released at 6.
struct Split {
  int32_t goal;
  std::vector<double> children;  // a NaN leaves the slot unused
  bool releaseThird;             // the third child is released rather than live
  double parentAfter;
  double rootAfter;
  int32_t result;
};

TEST_F(NodeBounds, PropagationRaisesAncestorsUntilOneCannotBeTightened) {
  const double nan = std::nan("");
  const Split cases[] = {
      {0, {5.0, 4.0}, false, 4.0, 4.0, 1},           // the walk goes on through the root
      {0, {5.0, 2.0}, false, 3.0, 1.0, 0},           // 2 does not beat 3: stops at once
      {0, {5.0, nan}, false, 3.0, 1.0, 0},           // an unused second slot is the worst bound
      {0, {5.0, 4.0, 3.5}, false, 3.5, 3.5, 1},      // a live third child counts
      {0, {5.0, 4.0, 2.5}, true, 3.0, 1.0, 0},       // ... and a released one
      {1, {-5.0, -4.0}, false, -4.0, -4.0, 1},       // maximising, mirrored
      {1, {-5.0, -4.0, -3.5}, false, -3.5, -3.5, 1},
  };
  for (const Split &c : cases) {
    const double sign = c.goal == 1 ? -1.0 : 1.0;
    makeTree(TREE_SELECT_DEPTH_FIRST, c.goal);
    MINLPnode *root = TREEgetRoot(tree);
    NODEsetBound(root, sign * 1.0);
    MINLPnode *parent = child(root, 1);
    NODEsetBound(parent, sign * 3.0);
    MINLPnode *sibling = child(root, 2);
    NODEsetBound(sibling, sign * 6.0);
    NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, sibling, 0);
    std::vector<MINLPnode *> kids;
    for (size_t k = 0; k < c.children.size(); ++k) {
      if (std::isnan(c.children[k])) continue;
      kids.push_back(child(parent, static_cast<int32_t>(k + 1)));
      NODEsetBound(kids.back(), c.children[k]);
    }
    if (c.releaseThird) NODEsetStatus(NODE_STATUS_BOUND_NOT_GOOD, kids.back(), 0);
    EXPECT_EQ(NODEpropagateBound(kids.front()), c.result) << c.children[1];
    EXPECT_EQ(NODEgetBound(parent), c.parentAfter) << c.children[1];
    EXPECT_EQ(NODEgetBound(root), c.rootAfter) << c.children[1];
  }
}

// Both children of p released infeasible (+DBL_MAX, minimising); a probe
// node below p starts the walk at p.
TEST_F(NodeBounds, InfeasibleChildrenStopAtTheRootButRaiseAnInnerNode) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *root = TREEgetRoot(tree);
  NODEsetBound(root, 1.5);
  auto releaseBothInfeasible = [&](MINLPnode *p) {
    for (int32_t k : {1, 2}) {
      MINLPnode *node = child(p, k);
      NODEsetBoundInfeasible(node);
      NODEsetStatus(NODE_STATUS_INFEASIBLE, node, 0);
    }
    EXPECT_EQ(p->dChildBound[0], DBL_MAX);
    EXPECT_EQ(p->dChildBound[1], DBL_MAX);
  };
  releaseBothInfeasible(root);
  EXPECT_EQ(NODEpropagateBound(TREEnewNode(tree, root, 0)), 0);
  EXPECT_EQ(NODEgetBound(root), 1.5);

  // An inner node takes +DBL_MAX and the walk goes on: the root then takes
  // its other child's 3.
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  root = TREEgetRoot(tree);
  NODEsetBound(root, 1.5);
  MINLPnode *inner = child(root, 1);
  NODEsetBound(inner, 2.0);
  MINLPnode *other = child(root, 2);
  NODEsetBound(other, 3.0);
  NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, other, 0);
  releaseBothInfeasible(inner);
  EXPECT_EQ(NODEpropagateBound(TREEnewNode(tree, inner, 0)), 1);
  EXPECT_EQ(NODEgetBound(inner), DBL_MAX);
  EXPECT_EQ(NODEgetBound(root), 3.0);
}

// The three-way split of the rule that branches a variable three ways: the
// third child's bound must hold the parent down.
TEST_F(NodeBounds, AThreeWaySplitsThirdChildBoundsTheParent) {
  for (bool thirdLive : {true, false}) {
    makeTree(TREE_SELECT_DEPTH_FIRST, 0);
    MINLPnode *parent = TREEgetRoot(tree);
    NODEsetBound(parent, 0.245);
    MINLPnode *kids[3] = {child(parent, 1), child(parent, 2), child(parent, 3)};
    const double bounds[3] = {1.96, 2.05, 0.25};
    for (int k = 0; k < 3; ++k) NODEsetBound(kids[k], bounds[k]);
    NODEsetStatus(NODE_STATUS_BOUND_NOT_GOOD, kids[0], 0);
    NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, kids[1], 0);
    if (!thirdLive) NODEsetStatus(NODE_STATUS_BOUND_NOT_GOOD, kids[2], 0);
    MINLPnode *from = TREEnewNode(tree, parent, 0);
    EXPECT_EQ(NODEpropagateBound(from), 1);
    EXPECT_EQ(NODEgetBound(parent), 0.25) << thirdLive;
  }
}

TEST_F(NodeBounds, TheBoundListGrowsByEight) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *node = child(TREEgetRoot(tree), 1);
  for (int k = 0; k < 8; ++k) NODEaddVarBound(node, zc.get(), k % 3, 1 + k % 2, 0.5 * k);
  EXPECT_EQ(node->nBndsCap, 8);
  NODEaddVarBound(node, zc.get(), 2, NODE_BOUND_UPPER, 9.0);
  EXPECT_EQ(node->nBndsCap, 16);
  EXPECT_EQ(node->nNumBnds, 9);
  EXPECT_EQ(node->pBndVars[8], 2);
  EXPECT_EQ(node->pBndKinds[8], NODE_BOUND_UPPER);
  EXPECT_EQ(node->pBndVals[8], 9.0);
  EXPECT_EQ(node->pBndVals[7], 3.5);
}

}  // namespace
}  // namespace classictest
