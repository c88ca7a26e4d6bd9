// States 10 to 12 of the hybrid method: the feasibility NLP at the master's
// integers ("HQG MINLP-F(y_k)") and linearizations of the constraints its
// solution violates. A new assignment re-queues the node ("re"); one the
// node already holds is branched, since its master would return it again.
// A failed solve branches the node.
#include <cstdio>

#include "cuts/linear_row_store.h"
#include "minlp/classic/hqg_steps.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"

namespace {

constexpr char kFeasibilityMasterTitle[] = "TBD updated HQG master with MINLP-FR";

HqgStep finishFeasibility(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  MINLPnode *node = hqg->pNode;
  if (HqgStep e = hqgEvaluateFC(call, HQG_STATE_EVAL_FEAS_FC)) return e;
  if (HqgStep e = hqgEvaluateGA(call, HQG_STATE_EVAL_FEAS_GA)) return e;
  // The node already holding this assignment would get it back from an
  // unchanged master: branch it rather than drop it with its subtree.
  const bool repeated = NODEsameIntValues(call.x, ctx, node) == 1;
  HQGprintNodeLine(hqg, hqg->nIinf, 0, repeated ? HQG_MARK_NONE : HQG_MARK_REQUEUED, *call.obj);
  HQGaddFeasibilityCuts(*call.obj, ctx, hqg, 1, call.x, call.lambda, call.c, call.objGrad, call.jac, hqg->pMaster);
  if (FILE *f = hqgDebugFile(hqg)) LINCONSdump(f, hqg->pMaster, kFeasibilityMasterTitle);
  if (repeated) {
    hqg->nState = HQG_STATE_BRANCH;
    return std::nullopt;
  }
  NODEsavePoint(call.x, ctx, node);
  TREEpushActive(node, hqg->pTree);
  hqg->nState = HQG_STATE_SELECT;
  return std::nullopt;
}

}  // namespace

HqgStep hqgSolveFeasibility(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  const HqgSolveResult r = hqgSolveNode(call, kHqgFeasibilitySlot);
  if (MINLPcodeInfeasible(r.rc)) return hqgBranchAfterFailure(hqg, 3, r.rc, *call.obj);
  if (MINLPcodeSolved(r.rc)) return finishFeasibility(call);
  if (MINLPcodeEndsRun(r.rc)) {
    NODEfreeSubproblem(hqg->pNode);
    return hqgEnd(hqg, r.rc);
  }
  if (r.rc > 0) return r.rc;
  return hqgBranchAfterFailure(hqg, 4, r.rc, *call.obj);
}
