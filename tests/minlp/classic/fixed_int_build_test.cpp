// Fixed-integer, feasibility and strong-branching subproblems read back
// from their contexts and solved on the callback MIQP: the fixing, the start
// point chain, the slack layout with the sum of slacks as objective, the
// trial bounds of a deep node and the re-use path's first failing setter.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <limits>
#include <vector>

#include "builder_fixtures.h"
#include "classic_fixtures.h"
#include "context/clone.h"
#include "cuts/linear_row_store.h"
#include "linalg/timers.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/subproblem_builders.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

// Tolerance for solved values; bounds and coefficients read back from a context are compared
// exactly.
constexpr double kTol = 1e-5;

// Four variables in [0, 10]: 0 and 2 integer, 1 binary in [0, 1], 3 continuous.
class FixedIntLayoutTest : public ClassicTest {
 protected:
  // The base constructor makes the even columns integer and gives every column [0, 10], so column
  // 1 needs both its type and its upper bound changed here.
  FixedIntLayoutTest() : ClassicTest(4, 3) {
    EXPECT_EQ(ZV_set_var_type(zc.get(), 1, ZVL_VARTYPE_BINARY), 0);
    EXPECT_EQ(ZV_set_var_upbnd(zc.get(), 1, 1.0), 0);
    makeTree(TREE_SELECT_DEPTH_FIRST, 0);
    root = TREEgetRoot(tree);
  }
  // A tree whose root relaxation is shared by the nodes made with sharingNode.
  void shareRoot() {
    // The constructor's tree goes first, and root has to be fetched again because the old pointer
    // belonged to that tree. The new tree is made without pools, which matches the treePools value
    // of 0 that the base destructor will pass.
    TREEfree(tree, treePools);
    tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 1, 0, 0);
    root = TREEgetRoot(tree);
    ASSERT_EQ(NODEinitAppRelaxation(zc.get(), nullptr, lo0.data(), up0.data(), root, 0), 1);
  }
  // Makes a node that aliases the root's subproblem: same record, same context and the same array
  // pointers, then the shared mark. Call shareRoot first, otherwise there is no built subproblem
  // to alias.
  MINLPnode *sharingNode() {
    MINLPnode *node = TREEnewNode(tree, root, 0);
    node->pSubRec = root->pSubRec;
    node->pSubCtx = root->pSubCtx;
    auto from = NODEsubproblemArrays(root), to = NODEsubproblemArrays(node);
    // Both lists hold the addresses of the nodes' array fields in the same order, so this copies
    // pointers, not array contents.
    for (size_t k = 0; k < from.size(); ++k) *to[k] = *from[k];
    NODEsetSubShared(node, 1);
    return node;
  }
  // Lets go of the shared handles before the tree is released.
  void release(MINLPnode *node) {
    // A node that no longer points at the root's context is left alone here.
    if (node->pSubCtx == root->pSubCtx) NODEclearSubproblem(zc.get(), node, 0);
  }
  int32_t fixed(MINLPnode *node) {
    return NODEinitAppFixedInt(zc.get(), nullptr, lo0.data(), up0.data(), ints.data(), node);
  }

  MINLPnode *root = nullptr;
  // The node box is narrower than the model's [0, 10] in columns 2 and 3, so a build that read the
  // model's bounds instead would show.
  std::vector<double> lo0 = {0.0, 0.0, 1.0, 2.0}, up0 = {10.0, 1.0, 9.0, 8.0};
  // One entry per column. The last belongs to the continuous column and must be ignored; its 0
  // lies outside [2, 8], so using it would be noticed.
  std::vector<int32_t> ints = {3, 1, 4, 0};
};

TEST_F(FixedIntLayoutTest, IntegersAreFixedAndContinuousKeepNodeBounds) {
  root->nSubHeur = root->nSubMPEC = root->nSubSBranch = root->nSubNLPF = 1;  // an earlier build's flags
  ASSERT_EQ(fixed(root), 1);
  EXPECT_EQ(root->nSubHeur + root->nSubMPEC + root->nSubSBranch, 0);
  EXPECT_EQ(root->nSubFixedInt, 1);
  EXPECT_EQ(root->nSubNLPF, 0);
  const BuiltSubproblem b = readSubproblem(root->pSubCtx);
  EXPECT_EQ(b.n, 4);
  EXPECT_EQ(b.m, 3);
  // Columns 0 to 2 get lower = upper = 3, 1, 4 from ints, while column 3 keeps its node bounds 2
  // and 8.
  EXPECT_EQ(b.xLo, (std::vector<double>{3.0, 1.0, 4.0, 2.0}));
  EXPECT_EQ(b.xUp, (std::vector<double>{3.0, 1.0, 4.0, 8.0}));
  EXPECT_EQ(root->pSubRec->pParentCtx, zc.get());
}

// The cases run from the weakest source to the strongest on the same node. The order matters: once
// a point is stored in the root or the node, the fallbacks tested earlier can no longer be
// reached.
TEST_F(FixedIntLayoutTest, StartPointComesFromTheNodeItsParentTheModelOrZeros) {
  const std::vector<double> rootX = {1.0, 0.5, 2.0, 3.0}, ownX = {4.0, 1.0, 5.0, 6.0};
  const std::vector<double> modelX = {7.0, 0.0, 8.0, 9.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), modelX.data()), 0);
  ASSERT_EQ(ZV_set_con_dual_init_values_all(zc.get(), std::vector<double>{0.5, 0.25, 0.125}.data()), 0);
  MINLPnode *node = child(root, 1);
  // Neither the node nor its parent has a stored point: the model's start and multipliers.
  ASSERT_EQ(fixed(node), 1);
  // The start is passed on unchanged: column 0 starts at 7 although its bounds are fixed at 3.
  EXPECT_EQ(readSubproblem(node->pSubCtx).x0, modelX);
  EXPECT_EQ(node->pSubCtx->app_l[0], 0.5);
  EXPECT_EQ(node->pSubCtx->app_l[2], 0.125);
  // Without a host start point: zeros.
  zc->primalInitMissing = 1;
  // Only the flag changes; the model still holds modelX, so zeros show that the flag decides and
  // not the stored values.
  ASSERT_EQ(fixed(node), 1);
  EXPECT_EQ(readSubproblem(node->pSubCtx).x0, std::vector<double>(4, 0.0));
  zc->primalInitMissing = 0;
  // The parent's stored point, multipliers zero.
  ASSERT_EQ(fixed(root), 1);
  NODEstoreRelaxSol(rootX.data(), root, 1.0);
  ASSERT_EQ(fixed(node), 1);
  EXPECT_EQ(readSubproblem(node->pSubCtx).x0, rootX);
  EXPECT_EQ(node->pSubCtx->app_l[0], 0.0);
  // The node's own stored point first.
  NODEstoreRelaxSol(ownX.data(), node, 1.0);
  ASSERT_EQ(fixed(node), 1);
  EXPECT_EQ(readSubproblem(node->pSubCtx).x0, ownX);
}

TEST_F(FixedIntLayoutTest, FeasibilityProblemHasOneOrTwoSlacksPerRowAndMinimisesThem) {
  // Row 0 an equality, row 1 lower bound only, row 2 upper bound only.
  ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 1, 2.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 2, 3.0), 0);
  // Set to the opposite of what the slack problem needs, so that the goal of 0 read back below
  // cannot simply be the model's own.
  ASSERT_EQ(ZV_set_obj_goal(zc.get(), 1), 0);
  ASSERT_EQ(NODEinitFeasFixedInt(zc.get(), nullptr, lo0.data(), up0.data(), ints.data(), root), 1);
  EXPECT_EQ(root->nSubNLPF, 1);
  EXPECT_EQ(root->nSubFixedInt, 1);
  ZV_context *sub = root->pSubCtx;
  EXPECT_EQ(sub->cloneKind, CLONE_NODE_SUBPROBLEM_C);
  const BuiltSubproblem b = readSubproblem(sub);
  // Four model columns plus four slacks: two for the equality (4 and 5) and one for each one-sided
  // row (6 and 7).
  ASSERT_EQ(b.n, 8);
  EXPECT_EQ(b.xLo[0], 3.0);
  for (int j = 4; j < 8; ++j) {
    EXPECT_EQ(b.xLo[j], 0.0);
    EXPECT_EQ(b.xUp[j], DBL_MAX);
  }
  // A slack is nonnegative, so its sign sets the direction it can relax. The equality needs both;
  // a lower bound is helped by +1, as in row 1, and an upper bound by -1, as in row 2.
  EXPECT_EQ(b.rows.at(0), (Terms{{4, -1.0}, {5, 1.0}}));
  EXPECT_EQ(b.rows.at(1), (Terms{{6, 1.0}}));
  EXPECT_EQ(b.rows.at(2), (Terms{{7, -1.0}}));
  EXPECT_EQ(b.objGoal, 0);
  EXPECT_EQ(b.objective, (Terms{{4, 1.0}, {5, 1.0}, {6, 1.0}, {7, 1.0}}));
}

class FixedIntSolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    known = zvtest::buildCallbackMiqp(zc.get());
    tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
    // The tests solve node contexts directly and not through a solve of the parent, so the fixture
    // starts the MIP wall timer itself.
    if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  }
  // The tree is released in the destructor body, while the context it was created from is still
  // alive; members are destroyed afterwards.
  ~FixedIntSolveTest() override { TREEfree(tree, 0); }
  MINLPnode *root() const { return TREEgetRoot(tree); }

  zvtest::ContextFixture zc;
  zvtest::KnownMipModel known;
  MINLPtree *tree = nullptr;
  std::vector<double> lo0 = {0.0, 0.0}, up0 = {5.0, 5.0};
};

TEST_F(FixedIntSolveTest, FixedIntegersSolveToTheKnownOptimum) {
  const std::vector<int32_t> ints = {2, 1};
  // With both integers fixed no freedom is left, so the solve has to return the point (2, 1)
  // itself with its objective of 0.25.
  ASSERT_EQ(NODEinitAppFixedInt(zc.get(), nullptr, lo0.data(), up0.data(), ints.data(), root()), 1);
  const SubSolve r = solveSubproblem(root()->pSubCtx);
  ASSERT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 0.25, kTol);
  EXPECT_NEAR(r.x[0], 2.0, kTol);
  EXPECT_NEAR(r.x[1], 1.0, kTol);
}

TEST_F(FixedIntSolveTest, FeasibilityProblemMeasuresTheViolationOfAnInfeasibleAssignment) {
  // x + y <= 3 at (3, 1): the row's slack is 1, and so is the objective.
  const std::vector<int32_t> ints = {3, 1};
  ASSERT_EQ(NODEinitFeasFixedInt(zc.get(), nullptr, lo0.data(), up0.data(), ints.data(), root()), 1);
  const SubSolve r = solveSubproblem(root()->pSubCtx);
  ASSERT_EQ(r.rc, 0);
  // Two model variables and one slack, as the single row has only an upper bound.
  ASSERT_EQ(r.x.size(), 3u);
  EXPECT_NEAR(r.obj, 1.0, kTol);
  EXPECT_NEAR(r.x[2], 1.0, kTol);
}

TEST_F(FixedIntSolveTest, FiniteDifferencesKeepToTheModelAndSlackBounds) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_GRADOPT, ZV_GRADOPT_FORWARD), 0);
  const std::vector<int32_t> ints = {3, 1};
  ASSERT_EQ(NODEinitFeasFixedInt(zc.get(), nullptr, lo0.data(), up0.data(), ints.data(), root()), 1);
  ZV_context *sub = root()->pSubCtx;
  // The node bounds are kept apart from the fixed ones. With x fixed at 3 its own interval has no
  // width, so a difference step needs the model's [0, 5] to move in; the slack may step anywhere
  // from 0 up.
  ASSERT_NE(sub->app_xNodeLoBnds, nullptr);
  EXPECT_EQ(std::vector<double>(sub->app_xNodeLoBnds, sub->app_xNodeLoBnds + 3), (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(std::vector<double>(sub->app_xNodeUpBnds, sub->app_xNodeUpBnds + 3),
            (std::vector<double>{5.0, 5.0, DBL_MAX}));
  const SubSolve r = solveSubproblem(sub);
  ASSERT_EQ(r.rc, 0);
  // Looser than kTol because forward differences carry a truncation error.
  EXPECT_NEAR(r.obj, 1.0, 1e-4);
}

TEST_F(FixedIntSolveTest, StrongBranchingTrialTightensTheCallersBoundsByBothAncestors) {
  // Copies, because the builder writes the tightened bounds back into the arrays it is given.
  std::vector<double> lo(lo0), up(up0);
  MINLPnode *first = TREEnewNode(tree, root(), 0);
  NODEsetBranchVar(first, zc.get(), 0, NODE_BRANCH_DOWN, 0.0, 2.0, lo0.data(), up0.data(), nullptr);
  MINLPnode *second = TREEnewNode(tree, first, 0);
  NODEsetBranchVar(second, zc.get(), 1, NODE_BRANCH_UP, 1.0, 5.0, lo0.data(), up0.data(), nullptr);
  // Starting from [0, 5] for both, the parent's down branch cuts x to [0, 2] and the node's own up
  // branch cuts y to [1, 5]. The arrays therefore end as lo = (0, 1) and up = (2, 5), and the
  // subproblem must carry the same values.
  ASSERT_EQ(NODEinitSBranch(zc.get(), nullptr, lo.data(), up.data(), second), 1);
  EXPECT_EQ(second->nSubSBranch, 1);
  EXPECT_EQ(second->nSubFixedInt, 0);
  EXPECT_EQ(lo, (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(up, (std::vector<double>{2.0, 5.0}));
  const BuiltSubproblem b = readSubproblem(second->pSubCtx);
  EXPECT_EQ(b.xLo, lo);
  EXPECT_EQ(b.xUp, up);
  const SubSolve r = solveSubproblem(second->pSubCtx);
  ASSERT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 0.25, 1e-4);  // x <= 2 and y >= 1 cut off (2.05, 0.95): the optimum (2, 1)
}

// A node sharing the root's subproblem re-starts it; a refused bound must
// fail the build even when the later calls (the basis restore) succeed.
TEST_F(FixedIntLayoutTest, ReUsePathReportsTheFirstFailingCall) {
  shareRoot();
  const std::vector<double> x = {3.0, 1.0, 4.0, 5.0};
  struct Case {
    const char *line;
    int32_t (*build)(ZV_context *, std::vector<double> &, std::vector<double> &, const std::vector<int32_t> &,
                     MINLPnode *);
  };
  const Case cases[] = {
      {"ERROR: NODEinitAppFixedInt: ZVL_init_problem failed with status=",
       [](ZV_context *ctx, std::vector<double> &lo, std::vector<double> &up, const std::vector<int32_t> &v,
          MINLPnode *node) { return NODEinitAppFixedInt(ctx, nullptr, lo.data(), up.data(), v.data(), node); }},
      {"ERROR: NODEinitSBranch: ZVL_init_problem failed with status=",
       [](ZV_context *ctx, std::vector<double> &lo, std::vector<double> &up, const std::vector<int32_t> &,
          MINLPnode *node) { return NODEinitSBranch(ctx, nullptr, lo.data(), up.data(), node); }},
  };
  // Each pass makes its own sharing node and releases it at the end, so one builder's failure
  // leaves nothing behind for the next.
  for (const Case &c : cases) {
    MINLPnode *node = sharingNode();
    NODEstoreRelaxSol(x.data(), node, 1.0);
    node->nDebug = 1;
    // Fresh for each case: the strong-branching builder may write to them, and the NaN must not
    // reach lo0.
    std::vector<double> lo(lo0), up(up0);
    // An integer column would not do for the first builder, since its bound is replaced by the
    // value from ints.
    lo[3] = std::numeric_limits<double>::quiet_NaN();  // the continuous variable keeps it
    // Made anew in each pass, so the first builder's message cannot satisfy the check for the
    // second.
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(c.build(zc.get(), lo, up, ints, node), kSubBuildFailed) << c.line;
    EXPECT_NE(out.text().find(c.line), std::string::npos) << out.text();
    release(node);
  }
}

// Builders that change the subproblem's shape refuse a sharing node and
// leave the shared subproblem as it was.
TEST_F(FixedIntLayoutTest, ShapeChangingBuildersDoNotWriteIntoTheSharedSubproblem) {
  shareRoot();
  ZV_context *shared = root->pSubCtx;
  const std::vector<double> target = {1.0, 1.0, 2.0, 0.0};
  MINLPlincons *rows = LINCONScreate(4, 3, zc.get());
  // One extra row, 0 <= x3 <= 1 with coefficient 1, gives the HQG builder something to append to
  // the subproblem.
  const double rowLo = 0.0, rowUp = 1.0, coef = 1.0;
  const int32_t row = 0, col = 3;
  LINCONSappendRows(1, &rowLo, &rowUp, 1, &row, &col, &coef, rows);
  // Each entry wraps one builder behind the same signature. They capture by reference, so rows
  // must outlive the loop.
  const std::function<int32_t(MINLPnode *)> builders[] = {
      [&](MINLPnode *n) { return NODEinitFeasFixedInt(zc.get(), nullptr, lo0.data(), up0.data(), ints.data(), n); },
      [&](MINLPnode *n) { return NODEinitMPEC(zc.get(), nullptr, lo0.data(), up0.data(), n); },
      [&](MINLPnode *n) {
        return NODEinitHeurSubproblem(zc.get(), nullptr, lo0.data(), up0.data(), target.data(), target.data(), n);
      },
      [&](MINLPnode *n) { return NODEinitHQGRelaxation(zc.get(), rows, nullptr, lo0.data(), up0.data(), n); },
  };
  for (const auto &build : builders) {
    MINLPnode *node = sharingNode();
    EXPECT_EQ(build(node), kSubBuildFailed);
    // A refusal must also keep the alias: the node may neither drop the shared context nor swap in
    // one of its own.
    EXPECT_EQ(node->pSubCtx, shared);
    release(node);
  }
  // Read only after all four refusals, so a column or row added by one of them would show in the
  // sizes, which must still be the model's 4 and 3.
  const BuiltSubproblem b = readSubproblem(shared);
  EXPECT_EQ(b.n, 4);
  EXPECT_EQ(b.m, 3);
  // The test owns the row store and frees it once no builder can use it.
  LINCONSfree(rows);
}

}  // namespace
}  // namespace classictest
