/*
 * Drives the standard branch and bound on a one-variable model in which a script replaces the node
 * solves. A start method builds a tree, a solver object and a search record with the scripted
 * hooks installed, and must come before run, which hands the record to BBrun. Each node solve then
 * notes the variable's range and takes its result from the test's answer function. The cut hook
 * finds the fixture through a file-level pointer, so only one fixture can be live at a time. The
 * solver and the record are given pointers into workLo and workUp, which must not be reallocated
 * after start.
 */
#include "standard_bb_fixture.h"

#include <algorithm>

#include "context/alloc.h"
#include "linalg/timers.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/standard_bb.h"
#include "minlp/driver/mip_timers.h"
#include "zorvan.h"

namespace classictest {
namespace {

StandardBBTest *current = nullptr;  // the fixture of the running test, for the cut stub

int32_t scriptedSolve(MINLPnode *node, double xOut[], double *, double *objOut, double *, void *user, int32_t *iters,
                      double *absFeas, double *relFeas, double *absOpt, double *relOpt, float *evalTime) {
  auto *t = static_cast<StandardBBTest *>(user);
  // A trial's range is the strong-branching record's, not yet the node's.
  const MINLPsbranch *sb = t->bb->pSBranch;
  const Bounds b = node->nSubSBranch == 1
                       ? Bounds{sb->pLo[0], sb->pUp[0]}
                       : Bounds{NODEgetVarLoBnd(node, t->workLo.data(), 0), NODEgetVarUpBnd(node, t->workUp.data(), 0)};
  // The index is taken before the range is stored, so the script sees the first solve as number 0.
  const auto k = static_cast<int32_t>(t->solvedBounds.size());
  t->solvedBounds.push_back(b);
  t->solvedKinds.push_back(node->nSubSBranch);
  // The default point lies half a unit above the lower bound, so it is fractional for an integer
  // bound: range [0, 11] gives 0.5.
  const NodeAnswer a = t->answer ? t->answer(k, b) : NodeAnswer{0, 1.0, b.first + 0.5, 0.0};
  xOut[0] = a.x;
  *objOut = a.obj;
  *iters = 1;
  *absFeas = a.absFeas;
  *relFeas = *absOpt = *relOpt = 0.0;
  *evalTime = 0.0f;
  return a.rc;
}

int recordCuts(ZV_context *, ZV_context *, int32_t, CUTSpool *pool, const double *, const double *, void *, int32_t) {
  const MINLPnode *owner = pool != nullptr ? pool->owner : nullptr;
  // The pair (-2, -1) records a call that came without a pool or with a pool that has no owner.
  current->cutCalls.emplace_back(owner != nullptr ? owner->nId : -2, owner != nullptr ? owner->nSubSBranch : -1);
  return 0;
}

int collect(const char *line, void *self) {
  *static_cast<std::string *>(self) += line;
  return 0;
}

}  // namespace

StandardBBTest::StandardBBTest(double lo, double up, int32_t withPools) : ClassicTest(1, 0) {
  workLo.assign(1, lo);
  workUp.assign(1, up);
  makeTree(TREE_SELECT_DEPTH_FIRST, 0, withPools);
  EXPECT_EQ(ZV_set_puts_callback(zc.get(), collect, &log), 0);
  setInt(ZV_PARAM_MIP_BRANCHRULE, ZV_MIP_BRANCH_MOSTFRAC);
  setInt(ZV_PARAM_MIP_OUTINTERVAL, 1);
  setInt(ZV_PARAM_MIP_HEUR_STRATEGY, 0);
  setInt(ZV_PARAM_MIP_ROUNDING, 0);
  setInt(ZV_PARAM_MIP_CUTTINGPLANE, 1);
  setInt(ZV_PARAM_MIP_OUTLEVEL, 1);
  current = this;
}

StandardBBTest::~StandardBBTest() {
  BBfree(bb, zc.get());
  PSEUDOfree(pseudo, zc.get());
  releaseIncumbent();
  current = nullptr;
}

void StandardBBTest::releaseIncumbent() {
  for (double **a : {&solver.pIncumbentX, &solver.pIncumbentLambda, &solver.pIncumbentC}) freeDoubles(a);
}

void StandardBBTest::start(double rootX, int32_t selectRule) {
  makeTree(selectRule, 0, treePools);
  // This must precede the reset of solver, which would otherwise overwrite the only pointers to
  // the incumbent arrays.
  releaseIncumbent();
  solver = MINLPsolver{};
  solver.pCtx = zc.get();
  solver.pTree = tree;
  solver.pXLoBnds = workLo.data();
  solver.pXUpBnds = workUp.data();
  solver.dIncumbentObj = DBL_MAX;
  solver.nUseCutPools = treePools;
  solver.nNumNodes = 1;  // the root
  MINLPnode *root = TREEgetRoot(tree);
  NODEsetBound(root, 1.0);
  allocDoubles(zc.get(), &root->pRelaxX, 1);
  root->pRelaxX[0] = rootX;
  root->nRelaxNumVars = 1;
  // The root counts as already solved at rootX, so the search can branch on it at once: 2.5 in [0,
  // 11] splits into [0, 2] and [3, 11].
  root->nHaveRelaxSol = 1;
  root->dRelaxObj = 1.0;
  TREEpushActive(root, tree);
  const int rule = zc.get()->options.mip_branchrule;
  if (rule == ZV_MIP_BRANCH_PSEUDOCOST || rule == ZV_MIP_BRANCH_STRONG) {
    PSEUDOfree(pseudo, zc.get());
    pseudo = PSEUDOcreate(zc.get());
    // Equal down and up values keep the initial pseudo-costs from favouring either direction.
    pseudo->pDownValue[0] = pseudo->pUpValue[0] = 1.0;
  }
  BBfree(bb, zc.get());
  bb = BBcreate(zc.get(), 0, nullptr, &solver, tree, pseudo, nullptr, workLo.data(), workUp.data());
  bb->pSolve = scriptedSolve;
  bb->pGenerateCuts = recordCuts;
  // Trial solves go through the strong-branching record's own hook, and that record may be absent.
  if (bb->pSBranch != nullptr) bb->pSBranch->pSolve = scriptedSolve;
  x[0] = rootX;
  if (zc.get()->timers != nullptr) timerStart(zc.get()->timers, zorvan::kMipSolveWallSlot);
}

void StandardBBTest::startSharingRoot(double rootX) {
  start(rootX);
  TREEfree(tree, treePools);
  tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 1, 0, treePools);
  solver.pTree = tree;
  solver.nReuseRootSub = 1;
  MINLPnode *root = TREEgetRoot(tree);
  ASSERT_EQ(NODEinitAppRelaxation(zc.get(), nullptr, workLo.data(), workUp.data(), root, treePools), 1);
  TREEsaveRootSubproblem(root, tree);
  NODEsetSubShared(root, 1);
  NODEsetBound(root, 1.0);
  TREEpushActive(root, tree);
  // The solver and the record still point to the tree that was freed above, so both have to be
  // redirected to the new one.
  bb->pTree = tree;
}

int StandardBBTest::run() {
  // The last argument reaches scriptedSolve as its user pointer, which is cast back to this type.
  return BBrun(bb, x.data(), lambda.data(), 0, &obj, c.data(), nullptr, nullptr, nullptr, nullptr, this);
}

}  // namespace classictest
