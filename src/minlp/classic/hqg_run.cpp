// HQGrun: the main loop of the hybrid method. Each pass opens with the gap
// and time tests; the start linearizes at the root point, then nodes are
// selected, their masters solved, integral master points passed to the
// fixed-integer or feasibility NLP, fractional ones rounded and branched.
// Outcomes: 0 (gap closed), -401/-411, -403/-413, -404, -405/-415,
// -406/-416, -502 or the context's code, -503/-504, a builder's or the node
// callback's negative code, a positive solve code (state kept), -600 after
// the end.
#include <cstdio>

#include "cuts/linear_row_store.h"
#include "minlp/classic/hqg.h"
#include "minlp/classic/hqg_steps.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/search_stops.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/branching.h"
#include "output/message.h"

namespace {

// Drives the method as a state machine: HQGrun runs the stop tests when a pass begins, then
// dispatch calls the step for the current state. A step either sets the next state and returns
// nothing, or returns a code that leaves HQGrun. Results travel through the caller's arrays in
// HqgCall, while the current node, the master and the state persist in the record, so a later call
// can continue where a positive code left off.
constexpr int32_t kInternalError = -600;
constexpr int32_t kNodeLimitWithIncumbent = -406;
constexpr int32_t kNodeLimitNoIncumbent = -416;
constexpr int32_t kTreeDoneWithIncumbent = -403;
constexpr int32_t kTreeDoneNoIncumbent = -413;
constexpr char kRootMasterTitle[] = "TBD updated HQG master with MINLP-R 0";

void copyIncumbent(HqgCall &call) { MINLPgetIncumbent(call.hqg->pSolver, call.obj, call.x, call.lambda, call.c); }

// States that belong to one step share a case, so a step that was left partway is entered again
// from its top. A value without a case, such as 13, ends the run with -600.
HqgStep dispatch(HqgCall &call) {
  switch (call.hqg->nState) {
    case HQG_STATE_START:
    case HQG_STATE_EVAL_ROOT_FC:
    case HQG_STATE_EVAL_ROOT_GA:
      return hqgStart(call);
    case HQG_STATE_SELECT:
    case HQG_STATE_NEXT:
      return hqgSelect(call);
    case HQG_STATE_BUILD_MASTER:
      return hqgBuildMaster(call);
    case HQG_STATE_SOLVE_MASTER:
      return hqgSolveMaster(call);
    case HQG_STATE_BUILD_FIXED:
      return hqgBuildFixed(call);
    case HQG_STATE_SOLVE_FIXED:
    case HQG_STATE_EVAL_FIXED_FC:
    case HQG_STATE_EVAL_FIXED_GA:
      return hqgSolveFixed(call);
    case HQG_STATE_SOLVE_FEAS:
    case HQG_STATE_EVAL_FEAS_FC:
    case HQG_STATE_EVAL_FEAS_GA:
      return hqgSolveFeasibility(call);
    case HQG_STATE_ROUNDING:
      return hqgRound(call);
    case HQG_STATE_BRANCH:
      return hqgBranch(call);
    default:
      logMessage(call.hqg->pCtx, "*** Reached unknown state %d  <HQGrun>.\n", call.hqg->nState);
      return hqgEnd(call.hqg, kInternalError);
  }
}

}  // namespace

HqgStep hqgStart(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  MINLPnode *root = TREEgetRoot(hqg->pTree);
  *call.obj = NODEgetRelaxObj(root);
  NODEgetRelaxSol(root, call.x);
  // The rows of the linear parts are taken from the derivative arrays as they stand on entry,
  // before the evaluations below run.
  hqg->pMaster = HQGcreateMaster(*call.obj, ctx, hqg, call.x, call.objGrad, call.jac);
  hqg->nRoundActive = 0;
  // A linear model is already complete in the master, so it needs neither evaluations nor
  // linearizations.
  if (MINLPisLinear(hqg->pSolver) == 0) {
    if (HqgStep r = hqgEvaluateFC(call, HQG_STATE_EVAL_ROOT_FC)) return r;
    if (HqgStep r = hqgEvaluateGA(call, HQG_STATE_EVAL_ROOT_GA)) return r;
    HQGaddLinearizations(*call.obj, ctx, hqg, 0, call.x, call.lambda, call.c, call.objGrad, call.jac, hqg->pMaster);
    if (FILE *f = hqgDebugFile(hqg)) LINCONSdump(f, hqg->pMaster, kRootMasterTitle);
  }
  hqg->nState = HQG_STATE_SELECT;
  return std::nullopt;
}

// The gap is tested before the time, so a run that has closed its gap returns 0 even if its time
// is also up.
HqgStep hqgStopTests(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  MINLPsolver *solver = hqg->pSolver;
  const SolverOptions &o = hqg->pCtx->options;
  if (MINLPgapIsClosed(solver)) {
    MINLPupdateContextStats(solver, hqg->pNode);
    NODEfreeSubproblem(hqg->pNode);
    if (FILE *f = hqgDebugFile(hqg)) std::fputs("Stopping because optimality gap is small enough.\n", f);
    // The final line is printed only when the interval would have kept this node's ordinary line
    // out.
    if (o.mip_outlevel != 0 && MINLPnodeOffInterval(solver)) {
      HQGprintNodeLine(hqg, hqg->nIinf, 0, HQG_MARK_FINAL, *call.obj);
    }
    // The arrays may hold the last node's point, so the incumbent is copied over them before
    // returning.
    copyIncumbent(call);
    return hqgEnd(hqg, 0);
  }
  if (MINLPtimeIsUp(solver)) {
    NODEfreeSubproblem(hqg->pNode);
    return hqgEnd(hqg, MINLPtimeLimitCode(solver));
  }
  return std::nullopt;
}

HqgStep hqgSelect(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  MINLPsolver *solver = hqg->pSolver;
  const SolverOptions &o = hqg->pCtx->options;
  // On the first selection no node is current yet; with one node counted, the root stands in, so
  // that the statistics and the selection start from it.
  if (hqg->pNode == nullptr && MINLPgetNumNodes(solver) == 1) hqg->pNode = TREEgetRoot(hqg->pTree);
  // This may run the user's node callback on the node just finished, so it comes before that
  // node's subproblem is freed. A negative callback code ends the run.
  const int32_t rc = MINLPupdateContextStats(solver, hqg->pNode);
  NODEfreeSubproblem(hqg->pNode);
  if (rc < 0) return hqgEnd(hqg, rc);
  const bool withIncumbent = MINLPhasIncumbent(solver) != 0;
  // A limit of 0 or less means none. With a limit of 100 the run stops once 100 nodes are counted,
  // before another is selected.
  if (o.mip_maxnodes > 0 && MINLPgetNumNodes(solver) >= o.mip_maxnodes) {
    return hqgEnd(hqg, withIncumbent ? kNodeLimitWithIncumbent : kNodeLimitNoIncumbent);
  }
  MINLPnode *next = TREEselectNode(hqg->pNode, hqg->pTree, MINLPgetIncumbentObj(solver));
  FILE *f = hqgDebugFile(hqg);
  if (f != nullptr) {
    std::fprintf(f, "Selected the next node for MINLP HQG to be (%p).\n", static_cast<void *>(next));
    if (next != nullptr) NODEdump(f, next, "Next selected node");
  }
  // An empty tree ends the search: -403 with an incumbent, -413 without.
  if (next == nullptr) {
    if (f != nullptr) std::fputs("No more nodes in the tree, all done.\n", f);
    hqg->nState = HQG_STATE_FINISHED;
    copyIncumbent(call);
    return withIncumbent ? kTreeDoneWithIncumbent : kTreeDoneNoIncumbent;
  }
  hqg->pNode = next;
  MINLPcountNode(solver);
  hqg->nState = HQG_STATE_BUILD_MASTER;
  return std::nullopt;
}

// Branches at call.x, which must still be the master's point; hqgRound restores it for this reason
// after the heuristic has overwritten it.
HqgStep hqgBranch(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  NODEsetStatus(NODE_STATUS_BRANCHED, hqg->pNode, hqg->nUseCutPools);
  NODEbranch(hqg->pSolver, call.x, hqg->pNode);
  hqg->nState = HQG_STATE_SELECT;
  return std::nullopt;
}

int HQGrun(MINLPhqg *hqg, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
           double *jac, double *hess, double *hessVector, void *userParams) {
  HqgCall call{{x, lambda, evalStatus, obj, c, objGrad, jac, hess, hessVector, userParams}, hqg};
  if (hqg->nState == HQG_STATE_FINISHED) {
    logMessage(hqg->pCtx, "*** ERROR Cannot call HQGrun when state is %d\n", hqg->nState);
    return kInternalError;
  }
  // A pass of the main loop begins at every entry after the start and
  // whenever a node is finished.
  bool pass = hqg->nState >= HQG_STATE_SELECT;
  for (;;) {
    if (pass) {
      // The test asks whether the optional holds a code, not whether the code is nonzero, so a
      // result of 0 also leaves the loop.
      if (HqgStep r = hqgStopTests(call)) return *r;
    }
    if (HqgStep r = dispatch(call)) return *r;
    // Only a return to SELECT opens a new pass. A node going through states 4, 5 and 6 isn't
    // interrupted by the stop tests, whereas a master pruned in state 5 goes back to 3 and
    // triggers them.
    pass = hqg->nState == HQG_STATE_SELECT;
  }
}
