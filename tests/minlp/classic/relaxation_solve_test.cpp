// Node relaxations of the callback MIQP solved through the subproblem frame:
// the root and its two children reach their known optima, finite
// differences keep to the model's bounds, and a node sharing the root's
// subproblem re-solves with its bounds, its GUB side and its parent's basis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "context/older/older_getters.h"
#include "linalg/timers.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/tree.h"
#include "minlp/driver/mip_timers.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace classictest {
namespace {

constexpr double kTol = 1e-5;

// The tests drive the node functions directly: makeTree, then build and solve per node. For the
// shared cases solveRoot comes before share, because the root must already hold a subproblem whose
// handles can be copied.
class RelaxationSolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    known = zvtest::buildCallbackMiqp(zc.get());
    if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  }
  // Nodes in sharing hold copies of the root's handles, so they are cleared before the tree goes.
  // The destructor body runs before any member is destroyed, so the context is still alive for
  // both steps, also after a failed ASSERT.
  ~RelaxationSolveTest() override {
    for (MINLPnode *node : sharing) NODEclearSubproblem(zc.get(), node, 0);
    TREEfree(tree, 0);
  }
  void makeTree(int32_t reuseRoot) {
    tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, reuseRoot, 0, 0);
  }
  MINLPnode *root() const { return TREEgetRoot(tree); }
  // The direction passed is NODE_BRANCH_DOWN even for the child with x in [3, 5]; lo and up carry
  // the decision the tests rely on.
  MINLPnode *child(int32_t j, double lo, double up) {
    MINLPnode *node = TREEnewNode(tree, root(), 0);
    NODEsetBranchVar(node, zc.get(), j, NODE_BRANCH_DOWN, lo, up, lo0.data(), up0.data(), nullptr);
    return node;
  }
  // The node takes over the root's subproblem handles.
  void share(MINLPnode *node) {
    node->pSubRec = root()->pSubRec;
    node->pSubCtx = root()->pSubCtx;
    // Assigning through the returned pointers fills the node's slot k from the root's slot k.
    auto from = NODEsubproblemArrays(root()), to = NODEsubproblemArrays(node);
    for (size_t k = 0; k < from.size(); ++k) *to[k] = *from[k];
    NODEsetSubShared(node, 1);
    sharing.push_back(node);
  }
  // lo0 and up0 are read afresh at each call, so a test can change them between two builds and
  // only the later one sees it.
  int32_t build(MINLPnode *node) { return NODEinitAppRelaxation(zc.get(), nullptr, lo0.data(), up0.data(), node, 0); }
  struct Result {
    int32_t rc;
    double obj;
    std::vector<double> x;
  };
  Result solve(MINLPnode *node) {
    Result r{0, 0.0, std::vector<double>(2, 0.0)};
    // Sized for this model: two variables, one row and three multipliers.
    std::vector<double> lambda(3, 0.0), c(1, 0.0);
    int32_t iters = 0;
    double e[4] = {};
    float evalTime = 0.0f;
    r.rc = NODEsolveRelaxation(node, r.x.data(), lambda.data(), &r.obj, c.data(), nullptr, &iters, &e[0], &e[1],
                               &e[2], &e[3], &evalTime);
    return r;
  }
  // The root's relaxation, built, solved and stored.
  void solveRoot() {
    // A failed ASSERT returns from this helper only; the calling test still goes on.
    ASSERT_EQ(build(root()), 1);
    const Result r = solve(root());
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(r.obj, known.relaxedF, kTol);
    EXPECT_NEAR(r.x[0], known.relaxedX[0], 1e-4);
    EXPECT_NEAR(r.x[1], known.relaxedX[1], 1e-4);
    NODEstoreRelaxSol(r.x.data(), root(), r.obj);
  }

  zvtest::ContextFixture zc;
  zvtest::KnownMipModel known;
  MINLPtree *tree = nullptr;
  std::vector<MINLPnode *> sharing;
  std::vector<double> lo0 = {0.0, 0.0}, up0 = {5.0, 5.0};
};

TEST_F(RelaxationSolveTest, RootAndChildrenReachTheirOptima) {
  makeTree(0);
  solveRoot();
  // With x at most 2, the row x + y <= 3 leaves room for y = 1; with x at least 3 it leaves only y
  // = 0.
  MINLPnode *down = child(0, 0.0, 2.0), *up = child(0, 3.0, 5.0);
  ASSERT_EQ(build(down), 1);
  ASSERT_EQ(build(up), 1);
  const Result d = solve(down), u = solve(up);
  ASSERT_EQ(d.rc, 0);
  ASSERT_EQ(u.rc, 0);
  EXPECT_NEAR(d.obj, 0.25, kTol);  // (2, 1)
  EXPECT_NEAR(u.obj, 2.05, kTol);  // (3, 0)
  EXPECT_NEAR(u.x[0], 3.0, 1e-4);
}

TEST_F(RelaxationSolveTest, FiniteDifferencesKeepToTheModelBounds) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_GRADOPT, ZV_GRADOPT_FORWARD), 0);
  makeTree(0);
  MINLPnode *up = child(0, 3.0, 5.0);
  ASSERT_EQ(build(up), 1);
  const Result u = solve(up);
  ASSERT_EQ(u.rc, 0);
  EXPECT_NEAR(u.obj, 2.05, 1e-4);
  ZV_context *sub = up->pSubCtx;
  // The node narrows x to [3, 5], while the Orig arrays keep the model's [0, 5] that the
  // difference steps are held to.
  EXPECT_EQ(sub->app_xLoBnds[0], 3.0);
  ASSERT_NE(sub->app_xLoOrig, nullptr);
  EXPECT_EQ(sub->app_xLoOrig[0], 0.0);
  EXPECT_EQ(sub->app_xUpOrig[0], 5.0);
}

TEST_F(RelaxationSolveTest, SharedRootReSolvesWithTheParentsBasisAndGubSide) {
  makeTree(1);
  solveRoot();
  // Distinct statuses written by hand: finding 2, 3 and 1 in the context after the child's build
  // shows that they were copied from the root's arrays.
  root()->pRelaxVarStatus[0] = 2;
  root()->pRelaxVarStatus[1] = 3;
  root()->pRelaxConStatus[0] = 1;
  MINLPnode *down = child(0, 0.0, 2.0);
  share(down);
  ASSERT_EQ(build(down), 1);
  ZV_context *sub = down->pSubCtx;
  EXPECT_EQ(sub, root()->pSubCtx);
  EXPECT_EQ(sub->subproblemMode, 2);
  EXPECT_LE(sub->modelChangeLevel, 0);  // the re-solve keeps the restored statuses
  // Read before the solve, which may change the statuses.
  EXPECT_EQ(ZVL_getVarStatus(sub, 0), 2);
  EXPECT_EQ(ZVL_getVarStatus(sub, 1), 3);
  EXPECT_EQ(ZVL_getConStatus(sub, 0), 1);
  const Result d = solve(down);
  ASSERT_EQ(d.rc, 0);
  EXPECT_NEAR(d.obj, 0.25, kTol);

  // A GUB split's zero side becomes an upper bound 0 on the shared problem:
  // x = 0 leaves y = 1.3, objective 5.76.
  MINLPnode *gub = TREEnewNode(tree, root(), 0);
  // The expected y = 1.3 shows that the one side adds no row y = 1 here, whereas a build with its
  // own subproblem turns both sides into rows.
  const int32_t zero[] = {0}, one[] = {1};
  NODEsetGubBranch(gub, zc.get(), 0, 0, 1, zero, 1, one);
  share(gub);
  ASSERT_EQ(build(gub), 1);
  // Starts at -1 so that the 0 checked below must come from the getter. The context last held the
  // other child's bound x <= 2, which this build has to replace.
  double up = -1.0;
  ASSERT_EQ(ZV_get_var_upbnd(sub, 0, &up), 0);
  EXPECT_EQ(up, 0.0);
  const Result g = solve(gub);
  ASSERT_EQ(g.rc, 0);
  EXPECT_NEAR(g.obj, 5.76, kTol);
}

TEST_F(RelaxationSolveTest, SharedRootReportsTheFirstFailingSetter) {
  makeTree(1);
  solveRoot();
  MINLPnode *down = child(0, 0.0, 2.0);
  share(down);
  // The basis restore that follows would succeed; the bad bound still fails the build.
  lo0[1] = std::numeric_limits<double>::quiet_NaN();
  // Set before the build, since the expected error line is debug output.
  down->nDebug = 1;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(build(down), kRelaxBuildFailed);
  EXPECT_NE(out.text().find("ERROR: NODEinitAppRelaxation: ZVL_init_problem failed with status=-514.\n"),
            std::string::npos)
      << out.text();
}

}  // namespace
}  // namespace classictest
