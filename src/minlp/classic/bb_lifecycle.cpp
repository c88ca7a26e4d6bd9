// Creation and release of the standard branch and bound's record: the
// borrowed solver objects, the owned rounding and strong-branching records,
// and, under mip_knapsack 2, the tree knapsack work of the context.
#include "context/alloc.h"
#include "cuts/cut_drivers.h"
#include "cuts/knapsack_work.h"
#include "minlp/classic/bb_record.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/standard_bb.h"
#include "zorvan.h"

namespace {

constexpr int32_t kKnapsackInTree = 2;
constexpr int32_t kRulePseudo = 2;
constexpr int32_t kRuleStrong = 3;

}  // namespace

MINLPbb *BBcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, MINLPsolver *solver, MINLPtree *tree,
                  MINLPpseudo *pseudo, MINLPlincons *lincons, double xLoBnds[], double xUpBnds[]) {
  void *raw = nullptr;
  // BBfree reads pRound, pSBranch and pInts even when creation stopped before they were set, and
  // nRoundActive and nSBActive are not set here at all, so the record has to start zeroed.
  allocBytes(ctx, &raw, sizeof(MINLPbb));
  auto *bb = static_cast<MINLPbb *>(raw);
  bb->pCtx = ctx;
  bb->pSolver = solver;
  bb->nState = BB_STATE_FIRST;
  bb->nDebug = nDebug;
  bb->fDebug = fDebug;
  bb->pTree = tree;
  bb->pLincons = lincons;
  bb->pPseudo = pseudo;
  bb->pXLoBnds = xLoBnds;
  bb->pXUpBnds = xUpBnds;
  bb->nIinf = -1;
  bb->nUseCutPools = MINLPgetUseCutPools(solver);
  bb->nHeurNodeMark = -1;
  bb->pSolve = NODEsolveRelaxation;
  bb->pGenerateCuts = CUTSgenerateAtNode;
  bb->pDive = HEURdiving;
  bb->pRounding = HEURrounding;
  try {
    // The cast comes before the + 1, so the sum is formed in 64 bits, and one element is requested
    // even when app_n is 0.
    allocInts(ctx, &bb->pInts, static_cast<uint64_t>(ctx->app_n) + 1);
    bb->pRound = HEURroundCreate(ctx, nDebug, fDebug);
    const int32_t rule = ctx->options.mip_branchrule;
    if (rule == kRulePseudo || rule == kRuleStrong) bb->pSBranch = SBRANCHcreate(ctx, nDebug, fDebug);
  } catch (...) {
    // The caller never receives bb when a step above throws, so the record is released here before
    // the exception goes on.
    BBfree(bb, ctx);
    throw;
  }
  return bb;
}

void CUTSfreeTreeKnapsackWork(MINLPbb *bb) {
  if (bb->pCtx->options.mip_knapsack == kKnapsackInTree) CUTSfreeTreeKnapsackWork(bb->pCtx);
}

void BBfree(MINLPbb *bb, ZV_context *ctx) {
  if (bb == nullptr) return;
  HEURroundFree(bb->pRound, ctx);
  SBRANCHfree(bb->pSBranch);
  // Reads the context through bb->pCtx, so it has to run before the record itself is freed.
  CUTSfreeTreeKnapsackWork(bb);
  freeInts(&bb->pInts);
  void *raw = bb;
  // Works on a local copy of the pointer: the caller's own pointer to the record is stale
  // afterwards.
  freeBytes(&raw);
}
