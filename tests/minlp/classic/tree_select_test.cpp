// Node selection from the active list: depth first, best bound and their
// combination, with the selection value taken as the weaker of a node's own
// bound and its parent's.
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "classic_fixtures.h"

namespace classictest {
namespace {

using TreeSelect = ClassicTest;

std::string pruneLine(const MINLPnode *node, double bound) {
  char line[128];
  std::snprintf(line, sizeof line, "Select is pruning node %p, relax bound = %24.16e.\n",
                static_cast<const void *>(node), bound);
  return line;
}

// Children of the root with the given bounds, pushed in order.
std::vector<MINLPnode *> pushChildren(MINLPtree *tree, const std::vector<double> &bounds) {
  std::vector<MINLPnode *> nodes;
  for (double bound : bounds) {
    MINLPnode *node = TREEnewNode(tree, TREEgetRoot(tree), 0);
    NODEsetBound(node, bound);
    TREEpushActive(node, tree);
    nodes.push_back(node);
  }
  return nodes;
}

// Minimising below a root at 100, the children's own bounds are their values.
TEST_F(TreeSelect, DepthFirstTakesTheLatestWorthyNodeAndDropsTheOnesAbove) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0, 0, 1);
  NODEsetBound(TREEgetRoot(tree), 100.0);
  const std::vector<MINLPnode *> nodes = pushChildren(tree, {2.0, 3.0, 8.0, 9.0});
  // Cutoff 5: the nodes at 9 and 8 are not worth processing.
  EXPECT_EQ(TREEselectNode(nullptr, tree, 5.0), nodes[1]);
  EXPECT_EQ(TREEgetNumActive(tree), 1);
  EXPECT_EQ(debug.text(), pruneLine(nodes[3], 9.0) + pruneLine(nodes[2], 8.0));
  EXPECT_EQ(TREEselectNode(nullptr, tree, 5.0), nodes[0]);
  EXPECT_EQ(TREEgetNumActive(tree), 0);
  EXPECT_EQ(TREEselectNode(nullptr, tree, 5.0), nullptr);
  // The list emptied down to its first slot: the next push goes there.
  EXPECT_EQ(tree->nActiveTop, 0);
  TREEpushActive(nodes[0], tree);
  EXPECT_EQ(tree->nActiveTop, 1);
  EXPECT_EQ(tree->pActiveLink[0], -1);
}

TEST_F(TreeSelect, TheSelectionValueIsTheWeakerOfOwnAndParentBound) {
  // Maximising below a root at 10: a tighter own bound (7) and a missing one
  // (+DBL_MAX) give the parent's 10, a weaker one (12) stays.
  makeTree(TREE_SELECT_DEPTH_FIRST, 1, 0, 1);
  NODEsetBound(TREEgetRoot(tree), 10.0);
  std::vector<MINLPnode *> nodes = pushChildren(tree, {7.0, 12.0});
  MINLPnode *unbounded = TREEnewNode(tree, TREEgetRoot(tree), 0);
  TREEpushActive(unbounded, tree);
  EXPECT_EQ(TREEselectNode(nullptr, tree, 11.0), nodes[1]);
  EXPECT_EQ(TREEselectNode(nullptr, tree, 11.0), nullptr);
  EXPECT_EQ(debug.text(), pruneLine(unbounded, 10.0) + pruneLine(nodes[0], 10.0));
  // Without mip_debug nothing is written.
  makeTree(TREE_SELECT_DEPTH_FIRST, 1, 0, 0);
  NODEsetBound(TREEgetRoot(tree), 10.0);
  nodes = pushChildren(tree, {7.0, 12.0});
  const long before = std::ftell(debug.get());
  EXPECT_EQ(TREEselectNode(nullptr, tree, 20.0), nullptr);
  EXPECT_EQ(std::ftell(debug.get()), before);
}

TEST_F(TreeSelect, BestBoundTiesGoToTheLaterPushAndAHopelessBestLeavesTheList) {
  makeTree(TREE_SELECT_BEST_BOUND, 0, 0, 1);
  NODEsetBound(TREEgetRoot(tree), 100.0);
  const std::vector<MINLPnode *> nodes = pushChildren(tree, {4.0, 2.0, 6.0, 2.0, 5.0});
  EXPECT_EQ(TREEselectNode(nullptr, tree, 100.0), nodes[3]);
  EXPECT_EQ(TREEgetNumActive(tree), 4);
  EXPECT_EQ(TREEselectNode(nullptr, tree, 100.0), nodes[1]);
  // The remaining list keeps its order: 4, 6, 5 from the bottom.
  ASSERT_EQ(tree->nActiveTop, 3);
  EXPECT_EQ(std::vector<int32_t>(tree->pActiveIds, tree->pActiveIds + 3),
            (std::vector<int32_t>{nodes[0]->nId, nodes[2]->nId, nodes[4]->nId}));
  EXPECT_EQ(std::vector<int32_t>(tree->pActiveLink, tree->pActiveLink + 3), (std::vector<int32_t>{-1, 0, 1}));
  EXPECT_EQ(TREEselectNode(nullptr, tree, 4.0), nullptr);
  EXPECT_EQ(TREEgetNumActive(tree), 3);
  EXPECT_EQ(debug.text(), "Select is pruning remaining nodes, best relax bound =   4.0000000000000000e+00.\n");
  // No node with a value below +DBL_MAX: none, without a message.
  makeTree(TREE_SELECT_BEST_BOUND, 0, 0, 1);
  NODEsetBoundInfeasible(TREEgetRoot(tree));
  pushChildren(tree, {DBL_MAX});
  const long before = std::ftell(debug.get());
  EXPECT_EQ(TREEselectNode(nullptr, tree, DBL_MAX), nullptr);
  EXPECT_EQ(std::ftell(debug.get()), before);
  EXPECT_EQ(TREEgetNumActive(tree), 1);
}

TEST_F(TreeSelect, CombinationSwitchesToBestBoundAfterAFullyBranchedThreeWaySplit) {
  makeTree(TREE_SELECT_COMBINATION, 0);
  MINLPnode *root = TREEgetRoot(tree);
  NODEsetBound(root, 100.0);
  MINLPnode *kids[3] = {child(root, 1), child(root, 2), child(root, 3)};
  const std::vector<MINLPnode *> nodes = pushChildren(tree, {2.0, 7.0});
  for (MINLPnode *kid : kids) NODEsetStatus(NODE_STATUS_BRANCHED, kid, 0);
  EXPECT_EQ(TREEselectNode(kids[0], tree, 100.0), nodes[0]);  // best bound
  NODEsetStatus(NODE_STATUS_NONE, kids[2], 0);
  EXPECT_EQ(TREEselectNode(kids[0], tree, 100.0), nodes[1]);  // depth first
  TREEpushActive(nodes[0], tree);
  TREEpushActive(nodes[1], tree);
  EXPECT_EQ(TREEselectNode(nullptr, tree, 100.0), nodes[1]);
  EXPECT_EQ(TREEselectNode(root, tree, 100.0), nodes[0]);
  // Another rule selects nothing and keeps the list.
  tree->nSelectRule = TREE_SELECT_AUTO;
  TREEpushActive(nodes[0], tree);
  EXPECT_EQ(TREEselectNode(nullptr, tree, 100.0), nullptr);
  EXPECT_EQ(TREEgetNumActive(tree), 1);
}

TEST_F(TreeSelect, TheDumpCountsNodesInUseAndTheActiveList) {
  struct Case {
    int32_t rule, goal;
    const char *ruleLine, *goalLine;
  };
  const Case cases[] = {{0, 0, "  Select rule: AUTO (0)\n", "  Objective: MINIMIZE.\n"},
                        {1, 1, "  Select rule: DEPTH FIRST (1)\n", "  Objective: MAXIMIZE.\n"},
                        {2, 0, "  Select rule: BEST BOUND (2)\n", "  Objective: MINIMIZE.\n"},
                        {3, 0, "  Select rule: COMBINATION_1 (3)\n", "  Objective: MINIMIZE.\n"},
                        {7, 4, "  Select rule: UNKNOWN! (7)\n", "  Objective: UNKNOWN! (4)\n"}};
  for (const Case &c : cases) {
    DebugFile file;
    makeTree(c.rule, c.goal);
    TREEdump(file.get(), tree, "");
    EXPECT_EQ(file.text(), std::string("--- BEGIN DUMP of MINLP tree -------------------------\n") + c.ruleLine +
                               c.goalLine +
                               "  Number of allocated nodes = 0 + root\n"
                               "    Number allocated still in use = 0 + root\n"
                               "  Number active nodes = 0\n"
                               "  Depth-first active list:\n"
                               "    Number slots allocated = 0\n"
                               "    Next free slot         = 0\n"
                               "---   END DUMP of MINLP tree -------------------------\n");
  }
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  const std::vector<MINLPnode *> nodes = pushChildren(tree, {1.0, 2.0, 3.0});
  NODEsetStatus(NODE_STATUS_INFEASIBLE, nodes[1], 0);
  DebugFile file;
  TREEdump(file.get(), tree, "after three");
  const std::string text = file.text();
  EXPECT_NE(text.find("\nafter three\n"), std::string::npos);
  EXPECT_NE(text.find("  Number of allocated nodes = 100 + root\n    Number allocated still in use = 2 + root\n"
                      "  Number active nodes = 3\n  Depth-first active list:\n"
                      "    Number slots allocated = 1000\n    Next free slot         = 3\n"),
            std::string::npos);
}

}  // namespace
}  // namespace classictest
