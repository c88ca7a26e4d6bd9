// Layout of a node's relaxation, read from the built subproblem context: the
// cut limit with the global cuts first, single-variable cuts as bounds, the
// GUB rows of the path, the node bounds, the root without cuts, and the
// local cuts a node inherits from its ancestors.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "builder_fixtures.h"
#include "classic_fixtures.h"
#include "context/alloc.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "zorvan.h"

namespace classictest {
namespace {

using Built = BuiltSubproblem;

int addCut(CUTSpool *pool, int32_t scope, const std::vector<int32_t> &vars, const std::vector<double> &coefs,
           double lo, double up, uint64_t key = 0) {
  int32_t id = -1;
  EXPECT_EQ(poolAddCutWithKey(pool, &id, key), 0);
  poolSetCutScope(pool, id, scope);
  EXPECT_EQ(poolSetCutRow(pool, static_cast<int32_t>(vars.size()), id, vars.data(), coefs.data(), lo, up), 0);
  return id;
}

// Six variables in [0, 10] (the even ones integer), ten empty rows, a tree
// with cut pools.
class RelaxationLayoutTest : public ClassicTest {
 protected:
  RelaxationLayoutTest() : ClassicTest(6, 10) {
    EXPECT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MIP_CUTFACTOR, 0.55), 0);
    EXPECT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_FEASTOL, 1e-6), 0);
    EXPECT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_FEASTOLABS, 1e-6), 0);
    newTree();
  }
  void newTree() {
    makeTree(TREE_SELECT_DEPTH_FIRST, 0, 1);
    root = TREEgetRoot(tree);
  }
  MINLPnode *childOf(MINLPnode *parent) { return TREEnewNode(tree, parent, 1); }
  void decide(MINLPnode *node, int32_t j, double lo, double up) {
    NODEsetBranchVar(node, zc.get(), j, NODE_BRANCH_UP, lo, up, lo0.data(), up0.data(), nullptr);
  }
  int32_t build(MINLPnode *node) { return NODEinitAppRelaxation(zc.get(), nullptr, lo0.data(), up0.data(), node, 1); }
  Built read(MINLPnode *node) { return readSubproblem(node->pSubCtx); }

  MINLPnode *root = nullptr;
  std::vector<double> lo0 = std::vector<double>(6, 0.0), up0 = std::vector<double>(6, 10.0);
};

TEST_F(RelaxationLayoutTest, CutLimitTakesGlobalCutsFirstAndSingleVariableCutsAsBounds) {
  CUTSpool *global = NODEgetCutPool(root);
  addCut(global, CUTS_SCOPE_GLOBAL, {0}, {2.0}, -DBL_MAX, 3.0);  // 2 x0 <= 3: a bound, not a row
  for (int k = 1; k <= 4; ++k) addCut(global, CUTS_SCOPE_GLOBAL, {1, 2}, {1.0, double(k)}, -DBL_MAX, k);
  for (int k = 1; k <= 3; ++k) addCut(global, CUTS_SCOPE_LOCAL, {3, 4}, {1.0, double(k)}, -DBL_MAX, 10.0 + k);
  MINLPnode *child = childOf(root);
  decide(child, 0, 1.0, 4.0);
  ASSERT_EQ(build(child), 1);
  const Built b = read(child);
  // L = floor(10 * 0.55) = 5: the four global cuts, then one inherited local cut.
  ASSERT_EQ(b.m, 15);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(b.cUp[9 + k], k);
    EXPECT_EQ(b.rows.at(9 + k), (Terms{{1, 1.0}, {2, double(k)}}));
  }
  EXPECT_EQ(b.cUp[14], 11.0);
  EXPECT_EQ(b.rows.at(14), (Terms{{3, 1.0}, {4, 1.0}}));
  EXPECT_EQ(b.xLo[0], 1.0);
  EXPECT_EQ(b.xUp[0], 1.5);
  EXPECT_EQ(poolGetNumCuts(NODEgetInheritedCutPool(child)), 3);

  // A negative factor loads no cut; the single-variable cut still applies.
  EXPECT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MIP_CUTFACTOR, -1.0), 0);
  ASSERT_EQ(build(child), 1);
  const Built none = read(child);
  EXPECT_EQ(none.m, 10);
  EXPECT_EQ(none.xUp[0], 1.5);
}

TEST_F(RelaxationLayoutTest, SingleVariableCutsMeetTheOppositeBoundWithinTolerance) {
  struct Case {
    double a, l, u, lo, up, expectLo, expectUp;
  };
  const double justBelow5 = 5.0 - 1e-8;
  const Case cases[] = {
      {2.0, -DBL_MAX, 3.0, 1.0, 4.0, 1.0, 1.5},             // 2x <= 3
      {-1.0, -DBL_MAX, -5.0, 0.0, justBelow5, justBelow5, justBelow5},  // -x <= -5, crossing by 1e-8
      {-1.0, -DBL_MAX, -6.0, 0.0, 5.0, 6.0, 5.0},           // crossing by 1: left in place
      {4.0, 2.0, 8.0, 0.0, 10.0, 0.5, 2.0},                 // two-sided
      {1.0, -DBL_MAX, 3.0 - 1e-7, 3.0, 10.0, 3.0, 3.0},     // upper just below the lower bound
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.u);
    newTree();
    addCut(NODEgetCutPool(root), CUTS_SCOPE_GLOBAL, {1}, {c.a}, c.l, c.u);
    lo0[1] = c.lo;
    up0[1] = c.up;
    ASSERT_EQ(build(root), 1);
    const Built b = read(root);
    EXPECT_EQ(b.m, 10);
    EXPECT_DOUBLE_EQ(b.xLo[1], c.expectLo);
    EXPECT_DOUBLE_EQ(b.xUp[1], c.expectUp);
  }
}

TEST_F(RelaxationLayoutTest, GubRowsOfThePathNearestFirstThenCuts) {
  addCut(NODEgetCutPool(root), CUTS_SCOPE_GLOBAL, {0, 1}, {3.5, 1.5}, -DBL_MAX, 7.0);
  MINLPnode *gub1 = childOf(root);
  const int32_t zero1[] = {0, 1}, one1[] = {2, 3}, zero2[] = {4}, one2[] = {5};
  NODEsetGubBranch(gub1, zc.get(), 0, 3, 2, zero1, 2, one1);
  MINLPnode *var = childOf(gub1);
  decide(var, 5, 2.0, 3.0);
  MINLPnode *gub2 = childOf(var);
  NODEsetGubBranch(gub2, zc.get(), 1, 4, 1, zero2, 1, one2);
  ASSERT_EQ(build(gub2), 1);
  const Built b = read(gub2);
  ASSERT_EQ(b.m, 15);
  const std::vector<double> lo = {0, 1, 0, 1, -DBL_MAX}, up = {0, 1, 0, 1, 7.0};
  EXPECT_EQ(std::vector<double>(b.cLo.begin() + 10, b.cLo.end()), lo);
  EXPECT_EQ(std::vector<double>(b.cUp.begin() + 10, b.cUp.end()), up);
  EXPECT_EQ(b.rows.at(10), (Terms{{4, 1.0}}));
  EXPECT_EQ(b.rows.at(11), (Terms{{5, 1.0}}));
  EXPECT_EQ(b.rows.at(12), (Terms{{0, 1.0}, {1, 1.0}}));
  EXPECT_EQ(b.rows.at(13), (Terms{{2, 1.0}, {3, 1.0}}));
  EXPECT_EQ(b.rows.at(14), (Terms{{0, 3.5}, {1, 1.5}}));
  EXPECT_EQ(b.xLo[5], 2.0);  // the node-bound rule applies the ancestor's decision
  EXPECT_EQ(b.xUp[5], 3.0);
  EXPECT_EQ(gub2->pSubRec->nNumGubRows, 4);
  EXPECT_EQ(gub2->pSubRec->nNumGubNnz, 6);
  EXPECT_EQ(gub2->pSubRec->pParentCtx, zc.get());
}

TEST_F(RelaxationLayoutTest, RootWithAnEmptyPoolIsTheModel) {
  ASSERT_EQ(build(root), 1);
  ZV_context *sub = root->pSubCtx;
  EXPECT_EQ(sub->threadSetupDone, 1);
  EXPECT_NE(sub->subproblemMode, 2);
  EXPECT_EQ(root->pSubRec->nNumGubRows, 0);
  const Built b = read(root);
  EXPECT_EQ(b.n, 6);
  EXPECT_EQ(b.m, 10);
  EXPECT_EQ(b.xLo, lo0);
  EXPECT_EQ(b.xUp, up0);
  EXPECT_EQ(b.cLo, std::vector<double>(10, -DBL_MAX));
  EXPECT_TRUE(b.rows.empty());
  for (int j = 0; j < 6; ++j) EXPECT_EQ(sub->app_xType[j], ZVL_VARTYPE_CONTINUOUS);
  EXPECT_EQ(root->pVarMark[0], ZVL_VARTYPE_INTEGER);
}

TEST_F(RelaxationLayoutTest, InheritedCutsComeFromEveryAncestorViolatedFirst) {
  CUTSpool *rootPool = NODEgetCutPool(root);
  addCut(rootPool, CUTS_SCOPE_GLOBAL, {0, 1}, {1.0, 1.0}, -DBL_MAX, 9.0);
  addCut(rootPool, CUTS_SCOPE_LOCAL, {0, 1}, {1.0, 1.0}, -DBL_MAX, 5.0);  // L1
  MINLPnode *mid = childOf(root);
  decide(mid, 1, 0.0, 4.0);
  ASSERT_EQ(build(mid), 1);  // mid gets its own pool
  CUTSpool *midPool = NODEgetCutPool(mid);
  ASSERT_NE(midPool, nullptr);
  addCut(midPool, CUTS_SCOPE_LOCAL, {2, 3}, {1.0, 1.0}, -DBL_MAX, 1.0);  // L2, violated below
  addCut(midPool, CUTS_SCOPE_LOCAL, {0, 1}, {1.0, 1.0}, -DBL_MAX, 6.0);  // repeat of L1, weaker
  addCut(midPool, CUTS_SCOPE_LOCAL, {0, 1}, {1.0, 1.0}, -DBL_MAX, 4.0);  // repeat of L1, tighter
  allocDoubles(zc.get(), &mid->pRelaxX, 6);
  mid->pRelaxX[2] = mid->pRelaxX[3] = 1.0;
  mid->nHaveRelaxSol = 1;
  MINLPnode *leaf = childOf(mid);
  decide(leaf, 3, 1.0, 2.0);
  ASSERT_EQ(build(leaf), 1);
  const CUTSpool *inherited = NODEgetInheritedCutPool(leaf);
  ASSERT_EQ(poolGetNumCuts(inherited), 3);  // L1, L2 and L1's tighter repeat; no global cut
  EXPECT_EQ(poolGetCutUpBnd(inherited, 0), 4.0);  // the first copy took the tighter bound
  EXPECT_EQ(poolGetCutUpBnd(inherited, 2), 4.0);
  EXPECT_EQ(poolGetCutOrder(inherited)[0], 1);    // L2 is violated at mid's point
  EXPECT_EQ(poolGetCutViolated(inherited, 1), -1);
  EXPECT_EQ(NODEgetInheritedCutPool(mid), nullptr);  // released when its child was built

  // A second build of a node keeps its own pool with the cuts found there.
  CUTSpool *leafPool = NODEgetCutPool(leaf);
  addCut(leafPool, CUTS_SCOPE_LOCAL, {4, 5}, {1.0, 1.0}, -DBL_MAX, 1.0);
  ASSERT_EQ(build(leaf), 1);
  EXPECT_EQ(NODEgetCutPool(leaf), leafPool);
  EXPECT_EQ(poolGetNumCuts(leafPool), 1);
}

TEST_F(RelaxationLayoutTest, FailedCopyStopsTheMergeWithItsMessage) {
  CUTSpool *src = NODEgetCutPool(root);
  addCut(src, CUTS_SCOPE_LOCAL, {0, 1}, {1.0, 1.0}, -DBL_MAX, 5.0);
  zvtest::OutputCapture out(zc.get());
  int32_t status = kAncestorCutsOk;
  NODEloadAncestorCuts(zc.get(), src, nullptr, &status);
  EXPECT_EQ(status, kAncestorCutAddFailed);
  EXPECT_EQ(out.text(), "ERROR when adding cuts when loading from ancestor nodes.\n");
  CUTSpool *dst = poolCreate(zc.get(), nullptr, CUTS_POOL_INHERITED, 4);
  NODEloadAncestorCuts(zc.get(), src, dst, &status);  // an earlier failure: nothing more is merged
  EXPECT_EQ(poolGetNumCuts(dst), 0);
  status = kAncestorCutsOk;
  NODEloadAncestorCuts(zc.get(), src, dst, &status);
  EXPECT_EQ(poolGetNumCuts(dst), 1);
  poolFree(dst);
  void *raw = dst;
  freeBytes(&raw);
}

}  // namespace
}  // namespace classictest
