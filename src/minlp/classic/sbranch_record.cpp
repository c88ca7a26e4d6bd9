// The strong-branching record: creation and release, the nodes it applies
// to, the candidates of a node scored from the pseudo-costs and sorted, and
// the node's point put back after the trials.
#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "linalg/sorting.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/strong_branching.h"
#include "zorvan.h"

// Ranks the branching trials of one node for strong branching. The record is sized once from the
// context's variable count and refilled for each node by the init step, which copies the
// relaxation point and scores two entries per variable, down at 2j and up at 2j+1. A sorted index
// array then orders the entries, with the scan position on the last one. The restore step relies
// on the copied point, so it has to follow an init that found one.
MINLPsbranch *SBRANCHcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug) {
  void *raw = nullptr;
  allocBytes(ctx, &raw, sizeof(MINLPsbranch));
  auto *sb = static_cast<MINLPsbranch *>(raw);
  sb->pCtx = ctx;
  sb->nState = SBRANCH_STATE_CHOOSE;
  sb->nDebug = nDebug;
  sb->fDebug = fDebug;
  sb->nNumVars = std::max(ctx->app_n, 0);
  const auto n = static_cast<uint64_t>(sb->nNumVars);
  allocDoubles(ctx, &sb->pNodeX, n);
  allocDoubles(ctx, &sb->pLo, n);
  allocDoubles(ctx, &sb->pUp, n);
  allocDoubles(ctx, &sb->pScore, 2 * n);
  allocDoubles(ctx, &sb->pSortKeys, 2 * n);
  allocInts(ctx, &sb->pVar, 2 * n);
  allocInts(ctx, &sb->pDir, 2 * n);
  allocInts(ctx, &sb->pOrder, 2 * n);
  sb->nPos = -1;
  sb->nCandLim = ctx->options.mip_strong_candlim;
  sb->nNoImproveLim = kSbranchNoImproveLimit;
  sb->dBestScore = kSbranchInvalidScore;
  sb->pSolve = NODEsolveRelaxation;
  return sb;
}

// Frees the arrays before the block itself, since their pointers live inside it. The debug file
// and the context are left alone.
void SBRANCHfree(MINLPsbranch *sb) {
  if (sb == nullptr) return;
  freeDoubles(&sb->pNodeX);
  freeDoubles(&sb->pLo);
  freeDoubles(&sb->pUp);
  freeDoubles(&sb->pScore);
  freeDoubles(&sb->pSortKeys);
  freeInts(&sb->pVar);
  freeInts(&sb->pDir);
  freeInts(&sb->pOrder);
  void *raw = sb;
  freeBytes(&raw);
}

int32_t SBRANCHappliesAt(const ZV_context *ctx, const MINLPnode *node) {
  const int32_t rule = ctx->options.mip_branchrule;
  const bool strongRule = rule == ZV_MIP_BRANCH_STRONG ||
                          (rule == ZV_MIP_BRANCH_PSEUDOCOST && ctx->options.mip_pseudoinit == ZV_MIP_PSEUDOINIT_STRONG);
  // The level limit is inclusive: with mip_strong_level 3, nodes at levels up to 3 qualify.
  return strongRule && NODEgetLevel(node) <= ctx->options.mip_strong_level ? 1 : 0;
}

int32_t SBRANCHinit(const MINLPpseudo *pseudo, const MINLPnode *node, MINLPsbranch *sb) {
  const ZV_context *ctx = sb->pCtx;
  sb->nResolve = 0;
  sb->nInfeasible = 0;
  sb->nTrialBuilt = 0;
  sb->dNodeObj = NODEgetRelaxObj(node);
  // The lengths must agree because the point is copied into pNodeX, which holds nNumVars values.
  // Without a usable point the record goes straight to DONE and the caller gets 0.
  sb->nHaveNodeX = node->nHaveRelaxSol == 1 && node->nRelaxNumVars == sb->nNumVars ? 1 : 0;
  if (sb->nHaveNodeX == 0) {
    sb->nState = SBRANCH_STATE_DONE;
    return 0;
  }
  NODEgetRelaxSol(node, sb->pNodeX);
  const bool unobservedOnly = ctx->options.mip_branchrule == ZV_MIP_BRANCH_PSEUDOCOST;
  const int32_t n = sb->nNumVars;
  for (int32_t j = 0; j < n; ++j) {
    const double xj = sb->pNodeX[j];
    double down = kSbranchInvalidScore, up = kSbranchInvalidScore;
    if (pseudo != nullptr && PSEUDOisCandidate(ctx, node, j, xj)) {
      // The distances go in as up, then down: xj = 2.3 passes 0.7 and 0.3.
      const double score = PSEUDOscore(pseudo, j, std::ceil(xj) - xj, xj - std::floor(xj));
      // Under the pseudo-cost rule a direction already observed is ruled out, so counts of 4 down
      // and 0 up leave just the up trial.
      down = unobservedOnly && pseudo->pDownCount[j] != 0 ? kSbranchInvalidScore : score;
      up = unobservedOnly && pseudo->pUpCount[j] != 0 ? kSbranchInvalidScore : score;
    }
    sb->pVar[2 * j] = j;
    sb->pDir[2 * j] = NODE_BRANCH_DOWN;
    sb->pScore[2 * j] = down;
    sb->pVar[2 * j + 1] = j;
    sb->pDir[2 * j + 1] = NODE_BRANCH_UP;
    sb->pScore[2 * j + 1] = up;
  }
  for (int32_t k = 0; k < 2 * n; ++k) {
    // Sorting works on a copy of the scores, so pScore, pVar and pDir stay indexed by 2j and 2j+1
    // and are reached through pOrder.
    sb->pOrder[k] = k;
    sb->pSortKeys[k] = sb->pScore[k];
  }
  if (n > 0) quickSortDoubleInt(sb->pSortKeys, sb->pOrder, 0, 2 * n - 1);
  sb->nNumDone = 0;
  sb->nNoImprove = 0;
  sb->dBestScore = kSbranchInvalidScore;
  sb->nPos = 2 * n - 1;
  sb->nState = SBRANCH_STATE_CHOOSE;
  return 1;
}

void SBRANCHrestorePoint(const MINLPsbranch *sb, double x[]) {
  if (sb->nHaveNodeX == 0) return;
  std::copy(sb->pNodeX, sb->pNodeX + sb->nNumVars, x);
}
