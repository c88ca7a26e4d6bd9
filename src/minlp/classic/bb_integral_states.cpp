// States 4 and 5 of the standard branch and bound: a solved node's point is
// fractional (on to the heuristics) or integral; an integral point gets the
// problem with its integers fixed, whose solution becomes an incumbent
// candidate. The root's ends the run (0), -404 ends it at the first feasible
// point under mip_terminate 1; a failed fixed-integer solve branches further.
#include "minlp/classic/bb_states.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/subproblem_builders.h"
#include "output/message.h"

namespace {

constexpr const char *kFixedLabel = "BB MINLP(y_k)";
constexpr int32_t kTerminateFeasible = 1;
constexpr int32_t kFirstFeasible = -404;
constexpr int32_t kRootSolved = 0;
constexpr int kFixedSlot = 27;

}  // namespace

int32_t BBstateClassifyPoint(MINLPbb *bb, const MINLPrunArgs &a) {
  ZV_context *ctx = bb->pCtx;
  MINLPnode *node = bb->pNode;
  bb->nIinf = MINLPcountIntInfeasible(ctx, a.x);
  if (bb->nIinf > 0) {
    BBprintNodeLine(bb, bb->nIinf, bb->solve.nRc, BB_MARK_NONE, *a.obj);
    bb->nState = BB_STATE_HEURISTICS;
    return kBBContinue;
  }
  BBmarkFirstLeaf(bb);
  MINLProundIntegers(ctx, a.x, bb->pInts);
  const int32_t begin = MINLPbeginSubproblem(bb->pSolver, kFixedLabel);
  if (begin < 0) return BBfinish(bb, begin);
  const int32_t rc = NODEinitAppFixedInt(ctx, bb->pLincons, bb->pXLoBnds, bb->pXUpBnds, bb->pInts, node);
  if (rc < 0) {
    BBreleaseSubproblem(bb, node, false);
    NODEsetStatus(NODE_STATUS_SUBPROBLEM_ERROR, node, bb->nUseCutPools);
    if (BBdebug(bb)) logMessage(ctx, "ERROR: NODEinitAppFixedInt failed.\n");
    return BBfinish(bb, rc);
  }
  BBsolveTimersStart(bb, kFixedSlot);
  bb->nState = BB_STATE_SOLVE_FIXED;
  return kBBContinue;
}

int32_t BBstateSolveFixed(MINLPbb *bb, const MINLPrunArgs &a) {
  MINLPnode *node = bb->pNode;
  const int32_t rc = BBsolveNode(bb, node, a);
  if (NODEisRoot(node) == 0) NODEfreeInheritedCutPool(node);
  MINLPendSubproblem(rc, bb->pSolver, node, bb->solve.nIters, *a.obj, bb->solve.fTime);
  BBsolveTimersAdd(bb, kFixedSlot, rc);
  if (MINLPcodeInfeasible(rc)) {
    BBprintNodeLine(bb, -1, rc, BB_MARK_NONE, *a.obj);
    bb->nState = BB_STATE_BRANCH;
    return kBBContinue;
  }
  if (MINLPcodeEndsRun(rc)) {
    BBreleaseSubproblem(bb, node, true);
    return BBfinish(bb, rc);
  }
  if (rc > 0) return rc;
  if (!MINLPcodeSolved(rc)) {
    BBprintNodeLine(bb, bb->nIinf, rc, BB_MARK_NONE, *a.obj);
    bb->nState = BB_STATE_BRANCH;
    return kBBContinue;
  }
  const MINLPbbSolveOut &s = bb->solve;
  BBstoreNodeResult(bb, node, a.x, *a.obj);
  MINLPsetIncumbent(bb->pSolver, a.x, a.lambda, a.c, *a.obj, s.dAbsFeas, s.dRelFeas, s.dAbsOpt, s.dRelOpt);
  BBprintNodeLine(bb, bb->nIinf, rc, BB_MARK_FEASIBLE, *a.obj);
  if (NODEisRoot(node) == 1) return BBfinishWithStats(bb, node, kRootSolved);
  NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, node, bb->nUseCutPools);
  if (bb->pCtx->options.mip_terminate == kTerminateFeasible) return BBfinishWithStats(bb, node, kFirstFeasible);
  // The closed node released its pools: nothing is separated for it.
  bb->nState = BB_STATE_SELECT;
  return kBBContinue;
}
