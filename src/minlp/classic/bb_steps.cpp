// Steps the states of the standard branch and bound share: the node solve
// with its measures, the end of the run, the release of a node's
// subproblem, pruning and storing a node's result with the bound
// propagation, the branching point of a node whose solve failed, and the
// separation at a node for its descendants.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "linalg/timers.h"
#include "minlp/classic/bb_states.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/variable_type.h"

namespace {

constexpr int32_t kTerminateHeuristic = 2;
constexpr double kMidpointFraction = 0.5;

// The propagation reached the root: its bound may have changed.
void propagate(MINLPbb *bb, MINLPnode *node) {
  // A return of 1 means that the change reached the root; otherwise no bound record is made.
  if (NODEpropagateBound(node) == 1) MINLPrecordBound(bb->pSolver);
}

}  // namespace

// A positive code means the solve wants to be called again, so the caller must return it with the
// state unchanged.
int32_t BBsolveNode(MINLPbb *bb, MINLPnode *node, const MINLPrunArgs &a) {
  MINLPbbSolveOut &s = bb->solve;
  s.nRc = bb->pSolve(node, a.x, a.lambda, a.obj, a.c, a.userParams, &s.nIters, &s.dAbsFeas, &s.dRelFeas, &s.dAbsOpt,
                     &s.dRelOpt, &s.fTime);
  return s.nRc;
}

// Meant for final codes only: it overwrites the state, so a positive code passed through here
// could not be resumed.
int32_t BBfinish(MINLPbb *bb, int32_t code) {
  bb->nState = BB_STATE_FINISHED;
  return code;
}

// The statistics come first because they are given the node while it still has its subproblem. A
// negative code from them replaces the caller's code.
int32_t BBfinishWithStats(MINLPbb *bb, MINLPnode *node, int32_t code) {
  const int32_t stats = MINLPupdateContextStats(bb->pSolver, node);
  BBreleaseSubproblem(bb, node, false);
  return BBfinish(bb, stats < 0 ? stats : code);
}

// A null node is accepted, as happens when the stop tests run before any node was selected.
void BBreleaseSubproblem(MINLPbb *bb, MINLPnode *node, bool evenShared) {
  if (node == nullptr) return;
  if (!evenShared && MINLPgetReuseRootSub(bb->pSolver) == 1) return;
  const MINLPnode *root = TREEgetRoot(bb->pTree);
  // Ownership is decided by comparing context pointers: a node other than the root that holds the
  // root's context only borrows it. Freeing it here would leave the root with a dangling pointer.
  const bool rootsOwn = node != root && node->pSubCtx != nullptr && root != nullptr && node->pSubCtx == root->pSubCtx;
  if (rootsOwn) {
    NODEclearSubproblem(bb->pCtx, node, 0);
  } else {
    NODEfreeSubproblem(node);
  }
}

void BBmarkFirstLeaf(MINLPbb *bb) {
  // A negative mark means none was taken yet, so later leaves do not move it. A first leaf at node
  // 25 makes the select state stop at 50 nodes.
  if (bb->pCtx->options.mip_terminate == kTerminateHeuristic && bb->nHeurNodeMark < 0) {
    bb->nHeurNodeMark = MINLPgetNumNodes(bb->pSolver);
  }
}

// The bound must be set before the propagation, which passes on the node's current value.
void BBpruneInfeasible(MINLPbb *bb, MINLPnode *node) {
  NODEsetBoundInfeasible(node);
  propagate(bb, node);
  NODEsetStatus(NODE_STATUS_INFEASIBLE, node, bb->nUseCutPools);
}

void BBstoreNodeResult(MINLPbb *bb, MINLPnode *node, const double x[], double obj) {
  NODEstoreRelaxSol(x, node, obj);
  NODEsetBound(node, obj);
  propagate(bb, node);
}

void BBsetIntegersToMidpoints(const MINLPbb *bb, const MINLPnode *node, double x[]) {
  const ZV_context *ctx = bb->pCtx;
  // Without a type array there are no integer variables, and x stays as it is.
  if (ctx->app_xType == nullptr) return;
  const double range = ctx->options.bndrange;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (!zorvan::is_integer_type(ctx->app_xType[j])) continue;
    const double lo = NODEgetVarLoBnd(node, bb->pXLoBnds, j);
    const double up = NODEgetVarUpBnd(node, bb->pXUpBnds, j);
    if (lo > -range && up < range) {
      // The middle is not rounded: a range of 0 to 1 gives 0.5, and 2 to 5 gives 3.5. A fixed
      // variable, with lo equal to up, gets its fixed value.
      x[j] = lo + (up - lo) * kMidpointFraction;
    } else {
      // A half-open or free range has no usable middle: keep the point.
      const double value = std::isfinite(x[j]) ? x[j] : 0.0;
      // std::clamp requires lo <= up, so a crossed range leaves the value unclipped. With lo = 3
      // and no upper end, 1.2 becomes 3, and a NaN first becomes 0 and then 3.
      x[j] = lo <= up ? std::clamp(value, lo, up) : value;
    }
  }
}

void BBgenerateNodeCuts(MINLPbb *bb, MINLPnode *node, const double x[], const double lambda[], void *userParams) {
  CUTSpool *pool = NODEgetCutPool(node);
  // Separation needs both a pool to fill and a subproblem to work from; without either one the
  // node's counts stay unchanged.
  if (pool == nullptr || node->pSubCtx == nullptr) return;
  (void)bb->pGenerateCuts(bb->pCtx, node->pSubCtx, NODEisRoot(node), pool, x, lambda, userParams, kBBSkipCountersOn);
  // The counts are totals read from the pool after separation, not increments, and the root's own
  // are not touched here.
  if (NODEisRoot(node) == 0) {
    NODEsetNumGenCuts(node, poolGetNumCuts(pool));
    NODEsetNumLocalCuts(node, poolGetNumLocalCuts(pool));
  }
}

double BBcutoff(const MINLPbb *bb) { return MINLPgetIncumbentObj(bb->pSolver); }

void BBtimerStart(const MINLPbb *bb, int slot) {
  if (bb->pCtx->timers != nullptr) timerStart(bb->pCtx->timers, slot);
}

void BBtimerAdd(const MINLPbb *bb, int slot) {
  if (bb->pCtx->timers != nullptr) (void)timerAccumulate(bb->pCtx->timers, slot);
}

void BBsolveTimersStart(const MINLPbb *bb, int slot) {
  if (!BBdebug(bb)) return;
  BBtimerStart(bb, zorvan::kNodeSubproblemSlot);
  BBtimerStart(bb, slot);
}

void BBsolveTimersAdd(const MINLPbb *bb, int slot, int32_t rc) {
  // A positive code means the solve is still under way, so its time is added only when it ends.
  // The debug test matches the one at the start, so no slot is added that was never started.
  if (!BBdebug(bb) || rc > 0) return;
  BBtimerAdd(bb, zorvan::kNodeSubproblemSlot);
  BBtimerAdd(bb, slot);
}
