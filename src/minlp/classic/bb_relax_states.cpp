// States 2 and 3 of the standard branch and bound: build a node's
// relaxation (a node whose bounds cross is pruned), solve it with the
// optional tree cut rounds and classify the result: pruned, branched at
// the bound midpoints after a failed solve, stopped (-503, -504), or solved
// and then integral-tested or closed because its bound is not good enough.
#include <cmath>

#include "minlp/classic/bb_states.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "output/message.h"

namespace {

constexpr const char *kRelaxLabel = "BB MINLP-R";
constexpr int32_t kBoundsCrossLo = -204;
constexpr int32_t kBoundsCrossUp = -205;
constexpr int32_t kBuildOk = 1;
constexpr int32_t kCuttingPlaneAll = 2;
constexpr int32_t kRulePseudo = 2;
constexpr int32_t kRuleStrong = 3;
constexpr int kRelaxedSlot = 26;
// An infeasible verdict with a feasibility error below this is not trusted.
constexpr double kTrustedInfeasibility = 1e-4;

bool boundsCross(int32_t rc) { return rc == kBoundsCrossLo || rc == kBoundsCrossUp; }

void useRootSubproblem(const MINLPtree *tree, MINLPnode *node) {
  NODEuseRootSubproblem(TREEgetRootSubCtx(tree), TREEgetRootSubRec(tree), TREEgetRootSubX(tree),
                        TREEgetRootSubLambda(tree), TREEgetRootSubC(tree), TREEgetRootSubObjGrad(tree),
                        TREEgetRootSubJac(tree), TREEgetRootSubHess(tree), TREEgetRootSubHessVector(tree),
                        TREEgetRootAppX(tree), TREEgetRootAppLambda(tree), node);
}

// A failed solve: the node is branched at the midpoints of its ranges.
int32_t branchAtMidpoints(MINLPbb *bb, MINLPnode *node, int32_t rc, const MINLPrunArgs &a) {
  BBprintNodeLine(bb, -1, rc, BB_MARK_NONE, *a.obj);
  BBsetIntegersToMidpoints(bb, node, a.x);
  bb->nState = BB_STATE_BRANCH;
  return kBBContinue;
}

int32_t classifyInfeasible(MINLPbb *bb, MINLPnode *node, int32_t rc, const MINLPrunArgs &a) {
  BBmarkFirstLeaf(bb);
  if (bb->solve.dAbsFeas < kTrustedInfeasibility && !boundsCross(rc)) return branchAtMidpoints(bb, node, rc, a);
  BBpruneInfeasible(bb, node);
  BBprintNodeLine(bb, -1, rc, BB_MARK_PRUNED, *a.obj);
  bb->nState = BB_STATE_SELECT;
  return kBBContinue;
}

int32_t classifySolved(MINLPbb *bb, MINLPnode *node, int32_t rc, const MINLPrunArgs &a) {
  ZV_context *ctx = bb->pCtx;
  BBstoreNodeResult(bb, node, a.x, *a.obj);
  const int32_t rule = ctx->options.mip_branchrule;
  if ((rule == kRulePseudo || rule == kRuleStrong) && bb->pPseudo != nullptr) PSEUDOupdate(ctx, node, bb->pPseudo);
  if (MINLPisImproving(bb->pSolver, *a.obj) == 1) {
    bb->nState = BB_STATE_CLASSIFY_POINT;
    return kBBContinue;
  }
  NODEsetStatus(NODE_STATUS_BOUND_NOT_GOOD, node, bb->nUseCutPools);
  BBprintNodeLine(bb, -1, rc, BB_MARK_PRUNED, *a.obj);
  bb->nState = BB_STATE_SELECT;
  return kBBContinue;
}

}  // namespace

int32_t BBstateBuildRelax(MINLPbb *bb) {
  ZV_context *ctx = bb->pCtx;
  MINLPnode *node = bb->pNode;
  const int32_t begin = MINLPbeginSubproblem(bb->pSolver, kRelaxLabel);
  if (begin < 0) return BBfinish(bb, begin);
  if (MINLPgetReuseRootSub(bb->pSolver) == 1) useRootSubproblem(bb->pTree, node);
  const int32_t rc = NODEinitAppRelaxation(ctx, bb->pLincons, bb->pXLoBnds, bb->pXUpBnds, node, bb->nUseCutPools);
  bb->nIinf = -1;
  if (boundsCross(rc)) {
    BBmarkFirstLeaf(bb);
    BBpruneInfeasible(bb, node);
    BBprintNodeLine(bb, -1, rc, BB_MARK_PRUNED, 0.0);
    bb->nState = BB_STATE_SELECT;
    return kBBContinue;
  }
  if (rc < 0) {
    if (BBdebug(bb)) logMessage(ctx, "ERROR: NODEinitAppRelaxation failed.\n");
    return BBfinish(bb, rc);
  }
  BBsolveTimersStart(bb, kRelaxedSlot);
  bb->nState = BB_STATE_SOLVE_RELAX;
  return kBBContinue;
}

int32_t BBstateSolveRelax(MINLPbb *bb, const MINLPrunArgs &a) {
  ZV_context *ctx = bb->pCtx;
  MINLPnode *node = bb->pNode;
  int32_t rc = BBsolveNode(bb, node, a);
  if (ctx->options.mip_cutting_plane == kCuttingPlaneAll) {
    (void)BBnodeCutRounds(bb, node, a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad, a.jac, a.hess, a.hessVector,
                          a.userParams);
    rc = bb->solve.nRc;
  }
  MINLPendSubproblem(rc, bb->pSolver, node, bb->solve.nIters, *a.obj, bb->solve.fTime);
  NODEsetNumGlobalCuts(node, poolGetNumCuts(NODEgetInheritedCutPool(node)));
  if (NODEisRoot(node) == 0) NODEfreeInheritedCutPool(node);
  BBsolveTimersAdd(bb, kRelaxedSlot, rc);
  if (MINLPcodeInfeasible(rc)) return classifyInfeasible(bb, node, rc, a);
  if (MINLPcodeEndsRun(rc)) {
    BBreleaseSubproblem(bb, node, true);
    return BBfinish(bb, rc);
  }
  if (rc > 0) return rc;
  if (!MINLPcodeSolved(rc)) return branchAtMidpoints(bb, node, rc, a);
  return classifySolved(bb, node, rc, a);
}

int32_t BBnodeCutRounds(MINLPbb *bb, MINLPnode *node, double *x, double *lambda, int /*evalStatus*/, double *obj,
                        double *c, double * /*objGrad*/, double * /*jac*/, double * /*hess*/, double * /*hessVector*/,
                        void *userParams) {
  ZV_context *ctx = bb->pCtx;
  CUTSpool *pool = NODEgetCutPool(node);
  const MINLPrunArgs a{x, lambda, 0, obj, c, nullptr, nullptr, nullptr, nullptr, userParams};
  double f = *obj;
  // Rounds run while the objective moves by at least 1 and the last solve
  // succeeded; a failed rebuild or solve ends them with its code.
  if (pool == nullptr || std::trunc(f) == 0.0) return 0;
  do {
    if (!MINLPcodeSolved(bb->solve.nRc) || node->pSubCtx == nullptr) break;
    f = *obj;
    (void)bb->pGenerateCuts(ctx, node->pSubCtx, NODEisRoot(node), pool, x, lambda, userParams, kBBSkipCountersOn);
    NODEsetNumGlobalCuts(node, poolGetNumGlobalCuts(pool));
    NODEsetNumGenCuts(node, poolGetNumCuts(pool));
    NODEsetNumLocalCuts(node, poolGetNumLocalCuts(pool));
    const int32_t built = NODEinitAppRelaxation(ctx, bb->pLincons, bb->pXLoBnds, bb->pXUpBnds, node, bb->nUseCutPools);
    if (built != kBuildOk) {
      bb->solve.nRc = built < 0 ? built : kRelaxBuildFailed;
      break;
    }
    (void)BBsolveNode(bb, node, a);
  } while (std::trunc(f - *obj) != 0.0);
  return 0;
}
