// States 4 and 5 of the hybrid method: the node's LP master ("HQG Master-R")
// built from the master rows, the derived rows and the node's bounds, then
// solved. Outcomes: pruned (infeasible), fathomed by its bound (" f"),
// branched after a failed solve, or on to the integrality test with the
// master's value as the node's bound.
#include <cstdio>

#include "minlp/classic/hqg_steps.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/subproblem_builders.h"
#include "output/message.h"

namespace {

constexpr int32_t kBoundsInconsistentLo = -204;
constexpr int32_t kBoundsInconsistentUp = -205;

// An infeasible node: infinite bound carried up, status 4, its "pr" line.
void pruneInfeasible(MINLPhqg *hqg, int32_t rc, double value) {
  MINLPnode *node = hqg->pNode;
  NODEsetBoundInfeasible(node);
  NODEpropagateBound(node);
  NODEsetStatus(NODE_STATUS_INFEASIBLE, node, hqg->nUseCutPools);
  HQGprintNodeLine(hqg, -1, rc, HQG_MARK_PRUNED, value);
  hqg->nState = HQG_STATE_SELECT;
}

}  // namespace

HqgStep hqgBuildMaster(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  const int32_t begun = MINLPbeginSubproblem(hqg->pSolver, "HQG Master-R");
  if (begun < 0) return hqgEnd(hqg, begun);
  const int32_t rc =
      NODEinitHQGRelaxation(hqg->pCtx, hqg->pMaster, hqg->pLincons, hqg->pXLoBnds, hqg->pXUpBnds, hqg->pNode);
  hqg->nIinf = -1;
  if (rc == kBoundsInconsistentLo || rc == kBoundsInconsistentUp) {
    pruneInfeasible(hqg, rc, 0.0);
    return std::nullopt;
  }
  if (rc < 0) {
    if (hqg->nDebug == 1) logMessage(hqg->pCtx, "ERROR: NODEinitHQGRelaxation failed.\n");
    return hqgEnd(hqg, rc);
  }
  return hqgBuilt(hqg, kHqgMasterSlot, HQG_STATE_SOLVE_MASTER);
}

HqgStep hqgSolveMaster(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  MINLPnode *node = hqg->pNode;
  const HqgSolveResult r = hqgSolveNode(call, kHqgMasterSlot);
  const double obj = *call.obj;
  if (MINLPcodeInfeasible(r.rc)) {
    pruneInfeasible(hqg, r.rc, obj);
    return std::nullopt;
  }
  if (MINLPcodeEndsRun(r.rc)) {
    NODEfreeSubproblem(node);
    return hqgEnd(hqg, r.rc);
  }
  if (r.rc > 0) return r.rc;
  if (!MINLPcodeSolved(r.rc)) {
    return hqgBranchAfterFailure(hqg, 1, r.rc, obj);
  }
  NODEsetBound(node, obj);
  NODEpropagateBound(node);
  if (MINLPisImproving(hqg->pSolver, obj) == 1) {
    hqg->nState = HQG_STATE_BUILD_FIXED;
    return std::nullopt;
  }
  if (FILE *f = hqgDebugFile(hqg)) std::fputs("Does not beat incumbent, fathoming the node.\n", f);
  NODEsetStatus(NODE_STATUS_BOUND_NOT_GOOD, node, hqg->nUseCutPools);
  HQGprintNodeLine(hqg, -1, r.rc, HQG_MARK_FEASIBLE, obj);
  hqg->nState = HQG_STATE_SELECT;
  return std::nullopt;
}
