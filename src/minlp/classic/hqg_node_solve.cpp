// The node solves of the hybrid method (master, fixed-integer and
// feasibility NLP) with their accounting and debug timers. Outcome: the
// solve's code with its iterations, error measures and time.
#include <cstdio>

#include "linalg/timers.h"
#include "minlp/classic/hqg_steps.h"
#include "minlp/classic/solver_services.h"

// Wraps each node solve in its accounting: a step builds the subproblem, hqgBuilt starts the
// timers and sets the solve state, and hqgSolveNode runs the solver and books the result. The
// timers must be started before the solve that accumulates them. hqgEnd and hqgBranchAfterFailure
// are the shared exits, the first stopping the run, the second sending the node on to branching.
FILE *hqgDebugFile(const MINLPhqg *hqg) { return hqg->nDebug == 1 ? hqg->fDebug : nullptr; }

HqgStep hqgEnd(MINLPhqg *hqg, int32_t code) {
  hqg->nState = HQG_STATE_FINISHED;
  return code;
}

HqgStep hqgBranchAfterFailure(MINLPhqg *hqg, int32_t which, int32_t rc, double obj) {
  NODEsetStatus(NODE_STATUS_BRANCHED, hqg->pNode, hqg->nUseCutPools);
  HQGprintNodeLine(hqg, hqg->nIinf, rc, HQG_MARK_NONE, obj);
  if (FILE *f = hqgDebugFile(hqg)) std::fprintf(f, "%d. NODEsolveRelaxation returned rc=%d\n", which, rc);
  hqg->nState = HQG_STATE_BRANCH;
  return std::nullopt;
}

HqgStep hqgBuilt(MINLPhqg *hqg, int slot, int32_t solveState) {
  TimerBlock *timers = hqg->pCtx->timers;
  if (hqg->nDebug == 1 && timers != nullptr) {
    timerStart(timers, kHqgAllSubproblemsSlot);
    timerStart(timers, slot);
  }
  hqg->nState = solveState;
  return std::nullopt;
}

HqgSolveResult hqgSolveNode(HqgCall &call, int slot) {
  MINLPhqg *hqg = call.hqg;
  HqgSolveResult r;
  r.rc = hqg->pNodeSolve(hqg->pNode, call.x, call.lambda, call.obj, call.c, call.userParams, &r.iters, &r.absFeas,
                         &r.relFeas, &r.absOpt, &r.relOpt, &r.time);
  MINLPendSubproblem(r.rc, hqg->pSolver, hqg->pNode, r.iters, *call.obj, r.time);
  TimerBlock *timers = hqg->pCtx->timers;
  // A positive code leaves the solve pending with the state kept, so the timers run on and are
  // read once it finishes with rc at or below 0.
  if (hqg->nDebug == 1 && timers != nullptr && r.rc <= 0) {
    timerAccumulate(timers, kHqgAllSubproblemsSlot);
    timerAccumulate(timers, slot);
  }
  return r;
}
