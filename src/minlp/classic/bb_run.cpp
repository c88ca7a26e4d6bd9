// The run of the standard branch and bound: a resumable state machine over
// the node tree. Every pass starts with the gap and time tests, then works
// the states until a node is finished. Codes: 0 gap closed (or the root's
// fixed-integer problem solved), -401/-411 time, -403/-413 no node left,
// -404 first feasible point, -405/-415 and -406/-416 limits, -503/-504 and
// build failures; a positive code of a node solve keeps the state.
#include <cstdio>

#include "minlp/classic/bb_states.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/search_stops.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/standard_bb.h"
#include "output/message.h"

namespace {

constexpr int32_t kGapClosed = 0;
constexpr int32_t kNoNodeWithIncumbent = -403;
constexpr int32_t kNoNodeNoIncumbent = -413;
constexpr int32_t kNodeLimitWithIncumbent = -406;
constexpr int32_t kNodeLimitNoIncumbent = -416;
constexpr int32_t kRunFailed = -600;

// The two codes of a pair differ by 10, so a caller can tell from the code alone whether the
// solver holds a feasible point: -403 with one and -413 without, or -406 and -416 at the node
// limit.
int32_t byIncumbent(const MINLPbb *bb, int32_t with, int32_t without) {
  return MINLPhasIncumbent(bb->pSolver) != 0 ? with : without;
}

void copyIncumbent(const MINLPbb *bb, const MINLPrunArgs &a) {
  (void)MINLPgetIncumbent(bb->pSolver, a.obj, a.x, a.lambda, a.c);
}

int32_t dispatch(MINLPbb *bb, const MINLPrunArgs &a) {
  switch (bb->nState) {
    case BB_STATE_SELECT:
      return BBstateSelect(bb, a);
    case BB_STATE_BUILD_RELAX:
      return BBstateBuildRelax(bb);
    case BB_STATE_SOLVE_RELAX:
      return BBstateSolveRelax(bb, a);
    case BB_STATE_CLASSIFY_POINT:
      return BBstateClassifyPoint(bb, a);
    case BB_STATE_SOLVE_FIXED:
      return BBstateSolveFixed(bb, a);
    case BB_STATE_HEURISTICS:
      return BBstateHeuristics(bb, a);
    case BB_STATE_BRANCH:
      return BBstateBranch(bb, a);
    case BB_STATE_CUTS:
      return BBstateCuts(bb, a);
    default:
      logMessage(bb->pCtx, "ERROR: Reached unknown state %d of the branch and bound search.\n", bb->nState);
      // Ends in the finished state, so a later call is refused instead of dispatching the same
      // unknown state again.
      return BBfinish(bb, kRunFailed);
  }
}

}  // namespace

// Runs once, before the first stop tests. A node found here goes straight to branching, without
// being counted or having its relaxation built. With none, the run enters the select state, which
// asks the tree again and ends with -403 or -413 if it is still empty.
int32_t BBstateFirst(MINLPbb *bb) {
  bb->pNode = TREEselectNode(nullptr, bb->pTree, BBcutoff(bb));
  bb->nRoundActive = 0;
  bb->nSBActive = 0;
  bb->nState = bb->pNode != nullptr ? BB_STATE_BRANCH : BB_STATE_SELECT;
  return kBBContinue;
}

// The gap is tested before the time, so a run that closes its gap just as the time runs out
// reports success.
int32_t BBstopTests(MINLPbb *bb, const MINLPrunArgs &a) {
  ZV_context *ctx = bb->pCtx;
  MINLPsolver *solver = bb->pSolver;
  if (MINLPgapIsClosed(solver)) {
    const int32_t stats = MINLPupdateContextStats(solver, bb->pNode);
    BBreleaseSubproblem(bb, bb->pNode, false);
    if (BBdebug(bb)) std::fputs("Stopping because optimality gap is small enough.\n", bb->fDebug);
    if (ctx->options.mip_outlevel != 0 && MINLPnodeOffInterval(solver)) {
      BBprintNodeLine(bb, bb->nIinf, 0, BB_MARK_FINAL, *a.obj);
    }
    copyIncumbent(bb, a);
    // A node callback that asked to stop is reported, not overwritten by success.
    return BBfinish(bb, stats < 0 ? stats : kGapClosed);
  }
  if (MINLPtimeIsUp(solver)) {
    BBreleaseSubproblem(bb, bb->pNode, false);
    return BBfinish(bb, MINLPtimeLimitCode(solver));
  }
  return kBBContinue;
}

// Until the new selection below, bb->pNode is still the node just finished. Its statistics are
// written before its subproblem is released, and a negative code from them ends the run before any
// limit is tested.
int32_t BBstateSelect(MINLPbb *bb, const MINLPrunArgs &a) {
  ZV_context *ctx = bb->pCtx;
  MINLPsolver *solver = bb->pSolver;
  const int32_t stats = MINLPupdateContextStats(solver, bb->pNode);
  BBreleaseSubproblem(bb, bb->pNode, false);
  if (stats < 0) return BBfinish(bb, stats);
  const int32_t count = MINLPgetNumNodes(solver);
  const int32_t maxNodes = ctx->options.mip_maxnodes;
  // A mip_maxnodes of 0 or less sets no limit. The second test applies only once a first leaf was
  // marked: a mark of 40 ends the run at 80 nodes. Without the guard, an unset negative mark would
  // stop it at once.
  if ((maxNodes > 0 && count >= maxNodes) || (bb->nHeurNodeMark > 0 && count >= 2 * bb->nHeurNodeMark)) {
    return BBfinish(bb, byIncumbent(bb, kNodeLimitWithIncumbent, kNodeLimitNoIncumbent));
  }
  MINLPnode *node = TREEselectNode(bb->pNode, bb->pTree, BBcutoff(bb));
  bb->pNode = node;
  if (BBdebug(bb)) {
    std::fprintf(bb->fDebug, "Selected the next node for MINLP BB to be (%p).\n", static_cast<void *>(node));
    if (node != nullptr) NODEdump(bb->fDebug, node, "Next selected node");
  }
  if (node == nullptr) {
    if (BBdebug(bb)) std::fputs("No more nodes in the tree, all done.\n", bb->fDebug);
    copyIncumbent(bb, a);
    return BBfinish(bb, byIncumbent(bb, kNoNodeWithIncumbent, kNoNodeNoIncumbent));
  }
  // Counted before the skip test, so a node that goes straight to branching also uses up the node
  // limit.
  MINLPcountNode(solver);
  if (NODEskipRelaxation(ctx, node) == 1) {
    (void)NODEclearSubproblem(ctx, node, bb->nUseCutPools);
    bb->nState = BB_STATE_BRANCH;
  } else {
    bb->nState = BB_STATE_BUILD_RELAX;
  }
  return kBBContinue;
}

// Can be called again after a positive code: the state is kept in bb, while the argument record is
// rebuilt from the arrays of each call. Once finished, the record accepts no further run.
int BBrun(MINLPbb *bb, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad, double *jac,
          double *hess, double *hessVector, void *userParams) {
  if (bb->nState == BB_STATE_FINISHED) {
    logMessage(bb->pCtx, "ERROR: The branch and bound search has finished and cannot be run again.\n");
    return kRunFailed;
  }
  const MINLPrunArgs a{x, lambda, evalStatus, obj, c, objGrad, jac, hess, hessVector, userParams};
  if (bb->nState == BB_STATE_FIRST) (void)BBstateFirst(bb);
  for (;;) {
    int32_t rc = BBstopTests(bb, a);
    if (rc != kBBContinue) return rc;
    // The body must run before its condition is tested: a pass usually starts in the select state,
    // and a leading test would leave the loop without ever selecting a node. Reaching that state
    // again means the node is done, which brings the stop tests round.
    do {
      rc = dispatch(bb, a);
      if (rc != kBBContinue) return rc;
    } while (bb->nState != BB_STATE_SELECT);
  }
}
