// Complementarity, target and hybrid-master subproblems read back from
// their contexts: complements and their pairs after the model rows and
// before the GUB and stored rows, deviation rows of general integers with
// the L1 distance as objective, and the master LP's row order, goal and
// epigraph variable; the target problem and the master solved on known data.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "builder_fixtures.h"
#include "classic_fixtures.h"
#include "context/model_instance.h"
#include "cuts/linear_row_store.h"
#include "linalg/timers.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/subproblem_builders.h"
#include "minlp/driver/mip_timers.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

constexpr double kTol = 1e-5;

// A row store of the model's context released by the fixture.
class StoreSet {
 public:
  explicit StoreSet(ZV_context *ctx) : ctx_(ctx) {}
  ~StoreSet() {
    for (MINLPlincons *s : stores_) LINCONSfree(s);
  }
  // A store holding one row lo <= sum coefs * x[cols] <= up.
  MINLPlincons *oneRow(std::vector<int32_t> cols, std::vector<double> coefs, double lo, double up) {
    MINLPlincons *s = LINCONScreate(ctx_->app_n, ctx_->app_m, ctx_);
    const std::vector<int32_t> rows(cols.size(), 0);
    LINCONSappendRows(1, &lo, &up, static_cast<int64_t>(cols.size()), rows.data(), cols.data(), coefs.data(), s);
    stores_.push_back(s);
    return s;
  }
  MINLPlincons *empty() {
    stores_.push_back(LINCONScreate(ctx_->app_n, ctx_->app_m, ctx_));
    return stores_.back();
  }

 private:
  ZV_context *ctx_;
  std::vector<MINLPlincons *> stores_;
};

// Six variables in [0, 10], one empty model row; binaries as the test sets them.
class ReformulatedLayoutTest : public ClassicTest {
 protected:
  ReformulatedLayoutTest() : ClassicTest(6, 1), stores(zc.get()) {
    if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
    makeTree(TREE_SELECT_DEPTH_FIRST, 0);
    root = TREEgetRoot(tree);
  }
  void binary(int j) {
    EXPECT_EQ(ZV_set_var_type(zc.get(), j, ZVL_VARTYPE_BINARY), 0);
    EXPECT_EQ(ZV_set_var_upbnd(zc.get(), j, 1.0), 0);
    up0[static_cast<size_t>(j)] = 1.0;
  }
  void types(const std::vector<int> &t) { EXPECT_EQ(ZV_set_var_types_all(zc.get(), t.data()), 0); }
  int32_t mpec(MINLPnode *node, MINLPlincons *lincons = nullptr) {
    return NODEinitMPEC(zc.get(), lincons, lo0.data(), up0.data(), node);
  }
  // A child of the root with a GUB split: variable 0 to the zero side, 4 to the one side.
  MINLPnode *gubChild() {
    MINLPnode *node = TREEnewNode(tree, root, 0);
    const int32_t zero[] = {0}, one[] = {4};
    NODEsetGubBranch(node, zc.get(), 0, 0, 1, zero, 1, one);
    return node;
  }

  StoreSet stores;
  MINLPnode *root = nullptr;
  std::vector<double> lo0 = std::vector<double>(6, 0.0), up0 = std::vector<double>(6, 10.0);
};

TEST_F(ReformulatedLayoutTest, MpecWithoutBinariesIsTheBareSkeleton) {
  ASSERT_EQ(mpec(root), 1);
  EXPECT_EQ(root->nSubMPEC, 1);
  const BuiltSubproblem b = readSubproblem(root->pSubCtx);
  EXPECT_EQ(b.n, 6);
  EXPECT_EQ(b.m, 1);
  EXPECT_EQ(root->pSubCtx->app_ncc, 0);
}

TEST_F(ReformulatedLayoutTest, MpecComplementsEachBinaryBeforeGubAndStoredRows) {
  binary(2);
  binary(5);
  MINLPnode *node = gubChild();
  ASSERT_EQ(mpec(node, stores.oneRow({1, 3}, {2.0, -1.0}, -1.0, 4.0)), 1);
  ZV_context *sub = node->pSubCtx;
  const BuiltSubproblem b = readSubproblem(sub);
  ASSERT_EQ(b.n, 8);
  ASSERT_EQ(b.m, 1 + 2 + 2 + 1);
  for (int y = 6; y < 8; ++y) {
    EXPECT_EQ(b.xLo[y], 0.0);
    EXPECT_EQ(b.xUp[y], 1.0);
  }
  EXPECT_EQ(b.rows.at(1), (Terms{{2, 1.0}, {6, 1.0}}));
  EXPECT_EQ(b.rows.at(2), (Terms{{5, 1.0}, {7, 1.0}}));
  EXPECT_EQ(b.cLo[1], 1.0);
  EXPECT_EQ(b.cUp[2], 1.0);
  EXPECT_EQ(b.rows.at(3), (Terms{{0, 1.0}}));  // the GUB rows
  EXPECT_EQ(b.rows.at(4), (Terms{{4, 1.0}}));
  EXPECT_EQ(b.rows.at(5), (Terms{{1, 2.0}, {3, -1.0}}));  // the stored row
  EXPECT_EQ(b.cLo[5], -1.0);
  EXPECT_EQ(b.cUp[5], 4.0);
  ASSERT_EQ(sub->app_ncc, 2);
  EXPECT_EQ(std::vector<int>(sub->app_ccIndexList1, sub->app_ccIndexList1 + 2), (std::vector<int>{2, 5}));
  EXPECT_EQ(std::vector<int>(sub->app_ccIndexList2, sub->app_ccIndexList2 + 2), (std::vector<int>{6, 7}));
  EXPECT_EQ(node->pSubRec->nNumGubRows, 2);
}

// A binary the model already pairs cannot take its complement: the build
// fails with the debug line.
TEST_F(ReformulatedLayoutTest, MpecReportsARefusedComplementarity) {
  binary(2);
  const int first[] = {2}, second[] = {3};
  ASSERT_EQ(ZVL_addcompcons(zc.get(), 1, first, second), 0);
  root->nDebug = 1;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(mpec(root), kSubBuildFailed);
  EXPECT_NE(out.text().find("ERROR: NODEinitMPEC: ZVL_init_problem failed with status=-"), std::string::npos)
      << out.text();
}

TEST_F(ReformulatedLayoutTest, HeuristicTiesGeneralIntegersToTheTargetAndMeasuresTheDistance) {
  types({ZVL_VARTYPE_CONTINUOUS, ZVL_VARTYPE_BINARY, ZVL_VARTYPE_CONTINUOUS, ZVL_VARTYPE_INTEGER,
         ZVL_VARTYPE_CONTINUOUS, ZVL_VARTYPE_BINARY});
  const std::vector<double> x0(6, 0.5), target = {0.0, 1.0, 0.0, 4.0, 0.0, 0.0};
  ASSERT_EQ(NODEinitHeurSubproblem(zc.get(), nullptr, lo0.data(), up0.data(), x0.data(), target.data(), root), 1);
  EXPECT_EQ(root->nSubHeur, 1);
  EXPECT_EQ(root->nSubMPEC, 0);
  ZV_context *sub = root->pSubCtx;
  const BuiltSubproblem b = readSubproblem(sub);
  ASSERT_EQ(b.n, 8);
  ASSERT_EQ(b.m, 2);
  EXPECT_EQ(b.rows.at(1), (Terms{{3, 1.0}, {6, -1.0}, {7, 1.0}}));
  EXPECT_EQ(b.cLo[1], 4.0);
  EXPECT_EQ(b.cUp[1], 4.0);
  EXPECT_EQ(b.xLo[6], 0.0);
  EXPECT_EQ(b.xUp[7], DBL_MAX);
  EXPECT_EQ(b.x0[3], 0.5);
  EXPECT_EQ(b.objGoal, 0);
  // p + q of x3, 1 - x1 (target 1), x5 (target 0).
  EXPECT_EQ(b.objective, (Terms{{6, 1.0}, {7, 1.0}, {1, -1.0}, {5, 1.0}}));
  EXPECT_EQ(*sub->model->cste, 1.0);
  EXPECT_EQ(std::vector<int32_t>(sub->app_xTypeSaved, sub->app_xTypeSaved + 8),
            (std::vector<int32_t>{0, 2, 0, 1, 0, 2, 0, 0}));
  EXPECT_EQ(std::vector<double>(root->pAppX2, root->pAppX2 + 6), target);
  EXPECT_EQ(root->pSubRec->pAppX2, root->pAppX2);
  int multistart = -1;
  ASSERT_EQ(ZV_get_int_param(sub, ZV_PARAM_MULTISTART, &multistart), 0);
  EXPECT_EQ(multistart, ZV_MULTISTART_NO);
}

TEST_F(ReformulatedLayoutTest, HybridMasterRefusesAnEmptyMaster) {
  EXPECT_EQ(NODEinitHQGRelaxation(zc.get(), nullptr, stores.empty(), lo0.data(), up0.data(), root), kSubBuildFailed);
  EXPECT_EQ(root->pSubCtx, nullptr);
}

TEST_F(ReformulatedLayoutTest, HybridMasterStacksStoreAGubAndStoreBRowsUnderTheEpigraphObjective) {
  ASSERT_EQ(ZV_set_obj_goal(zc.get(), 1), 0);
  MINLPnode *node = gubChild();
  node->nSubNLPF = 1;
  MINLPlincons *a = stores.oneRow({0, 6}, {1.0, 1.0}, -DBL_MAX, 4.0);  // x0 + eta <= 4
  MINLPlincons *b = stores.oneRow({1}, {1.0}, 0.5, DBL_MAX);
  ASSERT_EQ(NODEinitHQGRelaxation(zc.get(), a, b, lo0.data(), up0.data(), node), 1);
  EXPECT_EQ(node->nSubIsNLP, 0);
  EXPECT_EQ(node->nSubNLPF, 1);  // left as it was
  ZV_context *sub = node->pSubCtx;
  const BuiltSubproblem m = readSubproblem(sub);
  ASSERT_EQ(m.n, 7);
  ASSERT_EQ(m.m, 4);
  EXPECT_EQ(m.rows.at(0), (Terms{{0, 1.0}, {6, 1.0}}));
  EXPECT_EQ(m.rows.at(1), (Terms{{0, 1.0}}));
  EXPECT_EQ(m.rows.at(2), (Terms{{4, 1.0}}));
  EXPECT_EQ(m.rows.at(3), (Terms{{1, 1.0}}));
  EXPECT_EQ(m.cLo[3], 0.5);
  EXPECT_EQ(m.xLo[6], -DBL_MAX);
  EXPECT_EQ(m.xUp[6], DBL_MAX);
  EXPECT_EQ(m.objGoal, 1);
  EXPECT_EQ(m.objective, (Terms{{6, 1.0}}));
  EXPECT_EQ(std::vector<int32_t>(sub->app_xTypeSaved, sub->app_xTypeSaved + 7),
            (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 0}));
  MINLPsubproblem *rec = node->pSubRec;
  EXPECT_EQ(rec->pParentCtx, nullptr);
  EXPECT_EQ(*rec->ppLincons2, a);
  EXPECT_EQ(*rec->ppLincons, b);
  EXPECT_EQ(rec->nNumGubRows, 2);
  // The GUB split fixes x0 at 0: eta reaches 4.
  const SubSolve r = solveSubproblem(sub);
  ASSERT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 4.0, kTol);
}

TEST(ReformulatedSolveTest, HeuristicSubproblemSolvesToTheDistanceFromAnInfeasibleTarget) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackMiqp(zc.get());
  if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  MINLPtree *tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
  const std::vector<double> lo = {0.0, 0.0}, up = {5.0, 5.0}, x0 = {1.0, 1.0}, target = {3.0, 1.0};
  ASSERT_EQ(NODEinitHeurSubproblem(zc.get(), nullptr, lo.data(), up.data(), x0.data(), target.data(),
                                   TREEgetRoot(tree)),
            1);
  // x + y <= 3 keeps (3, 1) out of reach by one unit.
  const SubSolve r = solveSubproblem(TREEgetRoot(tree)->pSubCtx);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 1.0, kTol);
  EXPECT_LE(r.x[0] + r.x[1], 3.0 + kTol);
  TREEfree(tree, 0);
}

}  // namespace
}  // namespace classictest
