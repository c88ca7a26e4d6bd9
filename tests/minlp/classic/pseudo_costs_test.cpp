// Pseudo-costs of the classic branch and bound on hand-made trees: the
// score, the unit gains learnt from child relaxations with the refill of
// unobserved values from the mean, the cases that learn nothing, the debug
// listing, and the variable NODEbranch takes by score.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "classic_fixtures.h"
#include "context/alloc.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/pseudo_costs.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

// The relaxation point and objective a solved node keeps.
void storePoint(ZV_context *ctx, MINLPnode *node, const std::vector<double> &x, double obj) {
  allocDoubles(ctx, &node->pRelaxX, x.size());
  std::copy(x.begin(), x.end(), node->pRelaxX);
  node->nRelaxNumVars = static_cast<int32_t>(x.size());
  node->nHaveRelaxSol = 1;
  node->dRelaxObj = obj;
}

// Variables 0 and 2 integer, 1 continuous, in [0, 10]; the root solved at
// x = (2.3, 5, 7.6) with objective 1.
class PseudoCostTest : public ClassicTest {
 protected:
  PseudoCostTest() : ClassicTest(3, 0) {
    makeTree(TREE_SELECT_DEPTH_FIRST, 0);
    storePoint(zc.get(), root(), rootX, 1.0);
    pseudo = PSEUDOcreate(zc.get());
    PSEUDOinitFromGradient(std::vector<double>{4.0, -1.0, -3.0}.data(), pseudo);
  }
  ~PseudoCostTest() override { PSEUDOfree(pseudo, zc.get()); }
  MINLPnode *root() const { return TREEgetRoot(tree); }
  // A solved child of the root deciding j in [lo, up] in direction dir.
  MINLPnode *solvedChild(int32_t j, int32_t dir, double lo, double up, double obj) {
    MINLPnode *node = TREEnewNode(tree, root(), 0);
    NODEsetBranchVar(node, zc.get(), j, dir, lo, up, workLo.data(), workUp.data(), nullptr);
    node->dRelaxObj = obj;
    return node;
  }
  std::vector<double> values(int32_t dir) const {
    std::vector<double> out;
    for (int32_t j = 0; j < 3; ++j) out.push_back(PSEUDOgetValue(pseudo, j, dir));
    return out;
  }

  std::vector<double> rootX = {2.3, 5.0, 7.6};
  std::vector<double> workLo = std::vector<double>(3, 0.0), workUp = std::vector<double>(3, 10.0);
  MINLPpseudo *pseudo = nullptr;
};

TEST(PseudoCostScore, TwiceTheSmallerGainPlusTheLarger) {
  zvtest::ContextFixture zc;
  zvtest::variables(zc.get(), {0.0}, {5.0}, {});
  MINLPpseudo *pseudo = PSEUDOcreate(zc.get());
  struct Case {
    double down, up, x, score;
  };
  // x = 2.3: down distance 0.3, up distance 0.7.
  for (const Case &c : {Case{2.0, 1.0, 2.3, 2 * 0.6 + 0.7}, Case{1.0, 2.0, 2.3, 2 * 0.3 + 1.4},
                        Case{0.0, 5.0, 2.3, 3.5}, Case{1.0, 1.0, 2.5, 1.5}}) {
    pseudo->pDownValue[0] = c.down;
    pseudo->pUpValue[0] = c.up;
    EXPECT_NEAR(PSEUDOscore(pseudo, 0, std::ceil(c.x) - c.x, c.x - std::floor(c.x)), c.score, 1e-12);
  }
  EXPECT_EQ(pseudo->dAverage, -1.0);
  PSEUDOfree(pseudo, zc.get());
  PSEUDOfree(nullptr, zc.get());
}

TEST_F(PseudoCostTest, ChildGainsAverageAndFillTheUnobservedValues) {
  // Before any observation the values are the root gradient's magnitudes.
  EXPECT_EQ(values(NODE_BRANCH_DOWN), (std::vector<double>{4.0, -1.0, 3.0}));

  // Down child x0 <= 2 costs 0.6 for 0.3 units: 2 per unit.
  PSEUDOupdate(zc.get(), solvedChild(0, NODE_BRANCH_DOWN, 0.0, 2.0, 1.6), pseudo);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_DOWN), 2.0, 1e-12);
  EXPECT_EQ(PSEUDOgetCount(pseudo, 0, NODE_BRANCH_DOWN), 1);
  EXPECT_EQ(PSEUDOgetCount(pseudo, 0, NODE_BRANCH_UP), 0);
  EXPECT_NEAR(pseudo->dAverage, 2.0, 1e-12);
  // Every unobserved integer direction now follows the mean; the continuous
  // variable keeps its value.
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_UP), 2.0, 1e-12);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 2, NODE_BRANCH_DOWN), 2.0, 1e-12);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 2, NODE_BRANCH_UP), 2.0, 1e-12);
  EXPECT_EQ(PSEUDOgetValue(pseudo, 1, NODE_BRANCH_UP), -1.0);

  // Up child x2 >= 8 improves the objective by 0.2 for 0.4 units: |gain| 0.5.
  PSEUDOupdate(zc.get(), solvedChild(2, NODE_BRANCH_UP, 8.0, 10.0, 0.8), pseudo);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 2, NODE_BRANCH_UP), 0.5, 1e-12);
  EXPECT_NEAR(pseudo->dAverage, 1.25, 1e-12);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 2, NODE_BRANCH_DOWN), 1.25, 1e-12);

  // A second down observation on x0 (1 per unit) averages with the first.
  PSEUDOupdate(zc.get(), solvedChild(0, NODE_BRANCH_DOWN, 0.0, 2.0, 1.3), pseudo);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_DOWN), 1.5, 1e-12);
  EXPECT_NEAR(pseudo->pDownSum[0], 3.0, 1e-12);
  EXPECT_EQ(PSEUDOgetCount(pseudo, 0, NODE_BRANCH_DOWN), 2);

  // Strong branching observations go in the same way, without the bound tests.
  PSEUDOsetFromStrong(zc.get(), 0, NODE_BRANCH_UP, pseudo, 4.0);
  EXPECT_EQ(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_UP), 4.0);
  EXPECT_NEAR(pseudo->dAverage, (1.5 + 0.5 + 4.0) / 3, 1e-12);
  EXPECT_NEAR(PSEUDOgetValue(pseudo, 2, NODE_BRANCH_DOWN), 2.0, 1e-12);
}

TEST_F(PseudoCostTest, ChildrenThatCutNothingLearnNothingButRefill) {
  PSEUDOsetFromStrong(zc.get(), 2, NODE_BRANCH_DOWN, pseudo, 6.0);
  struct Case {
    const char *what;
    int32_t dir;
    double lo, up;
  };
  for (const Case &c : {Case{"down bound beyond bndrange", NODE_BRANCH_DOWN, 0.0, DBL_MAX},
                        Case{"up bound beyond bndrange", NODE_BRANCH_UP, -DBL_MAX, 10.0},
                        Case{"down bound above the parent's value", NODE_BRANCH_DOWN, 0.0, 2.5},
                        Case{"up bound at the parent's value", NODE_BRANCH_UP, 2.3, 10.0}}) {
    pseudo->pDownValue[0] = 9.0;  // unobserved: the refill resets it
    PSEUDOupdate(zc.get(), solvedChild(0, c.dir, c.lo, c.up, 5.0), pseudo);
    EXPECT_EQ(PSEUDOgetCount(pseudo, 0, c.dir), 0) << c.what;
    EXPECT_EQ(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_DOWN), 6.0) << c.what;
  }
  // Nothing at all without a variable decision, a parent or a parent's point.
  MINLPnode *gub = solvedChild(0, NODE_BRANCH_DOWN, 0.0, 2.0, 5.0);
  gub->nBranchDecType = NODE_DECISION_GUB;
  MINLPnode *orphan = solvedChild(0, NODE_BRANCH_DOWN, 0.0, 2.0, 5.0);
  orphan->pParent = nullptr;
  MINLPnode *grandchild = TREEnewNode(tree, orphan, 0);
  NODEsetBranchVar(grandchild, zc.get(), 0, NODE_BRANCH_DOWN, 0.0, 2.0, workLo.data(), workUp.data(), nullptr);
  for (MINLPnode *node : {gub, orphan, grandchild}) {
    pseudo->pDownValue[0] = 9.0;
    PSEUDOupdate(zc.get(), node, pseudo);
    EXPECT_EQ(PSEUDOgetValue(pseudo, 0, NODE_BRANCH_DOWN), 9.0);
  }
  orphan->pParent = root();
}

TEST_F(PseudoCostTest, DumpListsEveryVariableAfterItsHead) {
  PSEUDOsetFromStrong(zc.get(), 0, NODE_BRANCH_UP, pseudo, 0.5);
  PSEUDOdump(debug.get(), pseudo, "after one trial");
  const std::string expected =
      "--- BEGIN DUMP of MINLP pseudo-costs -----------------\n"
      "after one trial\n"
      "var=     0  Down value =   5.0000000000000000e-01 (   0), Up value =   5.0000000000000000e-01 (   1).\n"
      "var=     1  Down value =  -1.0000000000000000e+00 (   0), Up value =  -1.0000000000000000e+00 (   0).\n"
      "var=     2  Down value =   5.0000000000000000e-01 (   0), Up value =   5.0000000000000000e-01 (   0).\n";
  EXPECT_EQ(debug.text(), expected);
  PSEUDOdump(debug.get(), pseudo, "");
  // An empty title writes no line of its own.
  const std::string second = debug.text().substr(expected.size());
  EXPECT_EQ(second.rfind("--- BEGIN DUMP of MINLP pseudo-costs -----------------\nvar=", 0), 0u);
}

TEST_F(PseudoCostTest, BranchingTakesTheFirstLargestScore) {
  MINLPsolver solver{};
  solver.pCtx = zc.get();
  solver.pTree = tree;
  solver.pXLoBnds = workLo.data();
  solver.pXUpBnds = workUp.data();
  solver.pRootX = rootX.data();
  solver.pPseudo = pseudo;
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_PSEUDOCOST), 0);
  struct Case {
    double down0, up0, down2, up2;
    int32_t branched;
  };
  // x0 = 2.25 (0.25 down, 0.75 up), x2 = 7.5, the most fractional. Scores
  // 1.75 / 1.5, 1.25 / 1.5, and equal at 1.75, where the first wins.
  const std::vector<double> x = {2.25, 5.0, 7.5};
  for (const Case &c : {Case{2.0, 1.0, 1.0, 1.0, 0}, Case{1.0, 1.0, 1.0, 1.0, 2}, Case{2.0, 1.0, 1.0, 1.5, 0}}) {
    pseudo->pDownValue[0] = c.down0;
    pseudo->pUpValue[0] = c.up0;
    pseudo->pDownValue[2] = c.down2;
    pseudo->pUpValue[2] = c.up2;
    MINLPnode *node = TREEnewNode(tree, root(), 0);
    EXPECT_EQ(NODEbranch(&solver, x.data(), node), 0);
    ASSERT_NE(NODEgetChild1(node), nullptr);
    EXPECT_EQ(NODEgetBranchVar(NODEgetChild1(node)), c.branched);
  }
}

}  // namespace
}  // namespace classictest
