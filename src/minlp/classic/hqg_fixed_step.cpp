// States 6 to 9 of the hybrid method: an integral master point fixes the
// integers for the NLP "HQG MINLP(y_k)". Its solution is offered as
// incumbent and linearized into the master; the node is then fathomed
// (" f", the same assignment again without improvement) or re-queued
// ("re"). An infeasible NLP leads to the feasibility NLP ("ri"); a
// fractional master point to rounding.
#include <cstdio>
#include <vector>

#include "cuts/linear_row_store.h"
#include "minlp/classic/hqg_steps.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/subproblem_builders.h"
#include "output/message.h"

namespace {

// Drives one integral master point through the NLP with its integers fixed, each step leaving the
// next state in nState. hqgBuildFixed sends a fractional point to rounding and otherwise builds
// the NLP; hqgSolveFixed solves it and sorts the outcome by its code. A solution feeds the
// incumbent and adds rows to the master, after which the node is fathomed or goes back to the
// active list; an infeasible solve replaces the NLP by the feasibility problem at the same x. Both
// steps work on the point in call.x and on the node in hqg->pNode.
constexpr int32_t kTerminateFeasible = 1;
constexpr int32_t kFirstFeasibleStop = -404;
constexpr char kFixedMasterTitle[] = "TBD updated HQG master with MINLP-R";

std::vector<int32_t> roundedIntegers(const ZV_context *ctx, const double x[]) {
  // At least one element, so that data() points to storage even when the model has no variables.
  std::vector<int32_t> ints(static_cast<size_t>(ctx->app_n > 0 ? ctx->app_n : 1), 0);
  MINLProundIntegers(ctx, x, ints.data());
  return ints;
}

// The feasibility NLP at the integers of x ("HQG MINLP-F(y_k)").
HqgStep buildFeasibility(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  const std::vector<int32_t> ints = roundedIntegers(hqg->pCtx, call.x);
  const int32_t begun = MINLPbeginSubproblem(hqg->pSolver, "HQG MINLP-F(y_k)");
  if (begun < 0) {
    NODEfreeSubproblem(hqg->pNode);
    return hqgEnd(hqg, begun);
  }
  const int32_t rc =
      NODEinitFeasFixedInt(hqg->pCtx, hqg->pLincons, hqg->pXLoBnds, hqg->pXUpBnds, ints.data(), hqg->pNode);
  if (rc < 0) {
    NODEfreeSubproblem(hqg->pNode);
    if (hqg->nDebug == 1) logMessage(hqg->pCtx, "ERROR: NODEinitFeasFixedInt failed.\n");
    return hqgEnd(hqg, rc);
  }
  return hqgBuilt(hqg, kHqgFeasibilitySlot, HQG_STATE_SOLVE_FEAS);
}

// The solved NLP: incumbent, linearizations, then fathom or re-queue.
HqgStep finishFixed(HqgCall &call, const HqgSolveResult &r) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  MINLPnode *node = hqg->pNode;
  // Asked before the point is offered below, because the offer can change the incumbent it is
  // compared with.
  const bool improves = MINLPisImproving(hqg->pSolver, *call.obj) == 1;
  MINLPsetIncumbent(hqg->pSolver, call.x, call.lambda, call.c, *call.obj, r.absFeas, r.relFeas, r.absOpt, r.relOpt);
  // The rows added below need function values and derivatives at this same x, so both evaluations
  // come first; a failure in either ends the step before the master is touched.
  if (HqgStep e = hqgEvaluateFC(call, HQG_STATE_EVAL_FIXED_FC)) return e;
  if (HqgStep e = hqgEvaluateGA(call, HQG_STATE_EVAL_FIXED_GA)) return e;
  HQGaddLinearizations(*call.obj, ctx, hqg, 0, call.x, call.lambda, call.c, call.objGrad, call.jac, hqg->pMaster);
  FILE *f = hqgDebugFile(hqg);
  // Compared before NODEsavePoint stores x, otherwise the assignment would match itself. A
  // repeated assignment that still improves is re-queued; if it returns without improvement, it is
  // fathomed here.
  if (!improves && NODEsameIntValues(call.x, ctx, node) == 1) {
    if (f != nullptr) std::fputs("Integers fixed does not beat incumbent, fathoming the node.\n", f);
    NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, node, hqg->nUseCutPools);
    HQGprintNodeLine(hqg, hqg->nIinf, 0, HQG_MARK_FEASIBLE, *call.obj);
  } else {
    HQGprintNodeLine(hqg, hqg->nIinf, 0, HQG_MARK_REQUEUED, *call.obj);
    NODEsavePoint(call.x, ctx, node);
    TREEpushActive(node, hqg->pTree);
  }
  if (f != nullptr) LINCONSdump(f, hqg->pMaster, kFixedMasterTitle);
  // Checked after any solved NLP, whether or not it improved, and only once the node has been
  // fathomed or queued.
  if (ctx->options.mip_terminate == kTerminateFeasible) return hqgEnd(hqg, kFirstFeasibleStop);
  hqg->nState = HQG_STATE_SELECT;
  return std::nullopt;
}

}  // namespace

HqgStep hqgBuildFixed(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  // Kept in the record because the node lines printed after the solve show it too.
  hqg->nIinf = MINLPcountIntInfeasible(ctx, call.x);
  if (hqg->nIinf > 0) {
    HQGprintNodeLine(hqg, hqg->nIinf, 0, HQG_MARK_NONE, *call.obj);
    hqg->nState = HQG_STATE_ROUNDING;
    return std::nullopt;
  }
  const std::vector<int32_t> ints = roundedIntegers(ctx, call.x);
  const int32_t begun = MINLPbeginSubproblem(hqg->pSolver, "HQG MINLP(y_k)");
  if (begun < 0) return hqgEnd(hqg, begun);
  const int32_t rc = NODEinitAppFixedInt(ctx, hqg->pLincons, hqg->pXLoBnds, hqg->pXUpBnds, ints.data(), hqg->pNode);
  if (rc < 0) {
    NODEsetStatus(NODE_STATUS_SUBPROBLEM_ERROR, hqg->pNode, hqg->nUseCutPools);
    if (hqg->nDebug == 1) logMessage(ctx, "ERROR: NODEinitAppFixedInt failed.\n");
    return hqgEnd(hqg, rc);
  }
  return hqgBuilt(hqg, kHqgFixedSlot, HQG_STATE_SOLVE_FIXED);
}

HqgStep hqgSolveFixed(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  const HqgSolveResult r = hqgSolveNode(call, kHqgFixedSlot);
  if (MINLPcodeInfeasible(r.rc)) {
    HQGprintNodeLine(hqg, hqg->nIinf, r.rc, HQG_MARK_INFEASIBLE, *call.obj);
    return buildFeasibility(call);
  }
  if (MINLPcodeSolved(r.rc)) return finishFixed(call, r);
  // Infeasible and solved codes are already handled, so this catches only the remaining codes that
  // end the run. A positive code is then handed to the caller, and what is left branches the node.
  if (MINLPcodeEndsRun(r.rc)) {
    NODEfreeSubproblem(hqg->pNode);
    return hqgEnd(hqg, r.rc);
  }
  if (r.rc > 0) return r.rc;
  return hqgBranchAfterFailure(hqg, 2, r.rc, *call.obj);
}
