// Allocation, initialisation, reset and release of branch-and-bound nodes,
// and the report of a finished node's status and bound to its parent.
#include <algorithm>
#include <cfloat>
#include <initializer_list>
#include <utility>

#include "context/alloc.h"
#include "minlp/classic/node.h"
#include "minlp/classic/node_results.h"
#include "zorvan.h"

namespace {

// Bucket bounds of the hash table of the root's own cut pool.
constexpr int32_t kRootPoolMinHash = 2;
constexpr int32_t kRootPoolMaxHash = 100;

// The record is freed through a local copy of the pointer, so the caller's pointer is cleared
// separately. A second call then finds null and does nothing.
void releasePool(CUTSpool **pool) {
  if (*pool == nullptr) return;
  poolFree(*pool);
  void *raw = *pool;
  freeBytes(&raw);
  *pool = nullptr;
}

// The slot of parent that holds child, -1 when none does.
int32_t childSlot(const MINLPnode *parent, const MINLPnode *child) {
  for (int32_t k = 0; k < kNodeChildSlots; ++k) {
    if (parent->pChild[k] == child) return k;
  }
  return -1;
}

}  // namespace

MINLPnode *NODEalloc(ZV_context *ctx, int32_t id, int32_t nDebug, FILE *fDebug, int32_t nIsLinear) {
  void *raw = nullptr;
  allocBytes(ctx, &raw, sizeof(MINLPnode));
  // Only five fields are written here. NODEinit begins with NODEreset, which reads the owned
  // pointers, so the code counts on allocBytes handing back zeroed memory.
  auto *node = static_cast<MINLPnode *>(raw);
  node->nId = id;
  node->nUnused = 1;
  node->nDebug = nDebug;
  node->fDebug = fDebug;
  node->nIsLinear = nIsLinear;
  return node;
}

void NODEinit(ZV_context *ctx, MINLPnode *node, MINLPnode *parent, int32_t nObjGoal, int32_t nOutSub,
              int32_t withPools) {
  // The reset must come first: it releases what an earlier use of the record left behind and wipes
  // nearly all fields, including any set before it. It also marks the node unused, which the next
  // line undoes.
  NODEreset(node, withPools);
  node->nUnused = 0;
  node->pParent = parent;
  node->nObjGoal = nObjGoal;
  // Goal 1 (minimising) starts from -DBL_MAX and any other goal from +DBL_MAX, the worst bound in
  // each direction.
  node->dRelaxObj = nObjGoal == 1 ? -DBL_MAX : DBL_MAX;
  node->nOutSub = nOutSub;
  node->nStatus = NODE_STATUS_NONE;
  node->nLevel = parent != nullptr ? parent->nLevel + 1 : 0;
  node->nBranchDecType = NODE_DECISION_NONE;
  node->nBranchVar = -1;
  node->dBranchLo = -DBL_MAX;
  node->dBranchUp = DBL_MAX;
  node->nBranchGub = -1;
  node->nSubIsNLP = -1;
  if (withPools != 0) {
    if (parent == nullptr) {
      // The row count is clamped to the bucket bounds: 0 rows give 2, 40 give 40 and 5000 give
      // 100. Only a node without parent gets its own pool here; a child can get one in
      // NODEclearSubproblem.
      const int32_t hashSize = std::min(kRootPoolMaxHash, std::max(kRootPoolMinHash, ctx->app_m));
      node->pOwnCuts = poolCreate(ctx, node, CUTS_POOL_OWN, hashSize);
    }
    // A negative count is raised to 0 before the cast, since -1 as uint64_t would ask for a huge
    // array.
    allocInts(ctx, &node->pVarMark, static_cast<uint64_t>(std::max(ctx->app_n, 0)));
  }
  node->nNumCons = ctx->app_m;
}

// Pools and marks are released whenever the node holds them, so none is lost
// when the record is cleared; withPools only decides whether NODEinit makes them.
void NODEreset(MINLPnode *node, int32_t /*withPools*/) {
  releasePool(&node->pInheritedCuts);
  releasePool(&node->pOwnCuts);
  freeInts(&node->pVarMark);
  freeDoubles(&node->pRelaxX);
  for (int32_t **list : {&node->pRelaxVarStatus, &node->pRelaxConStatus, &node->pZeroVars, &node->pOneVars,
                         &node->pFixedVars, &node->pBndVars, &node->pBndKinds}) {
    freeInts(list);
  }
  for (double **list : {&node->pFixedVals, &node->pBndVals, &node->pSavedX, &node->pAppX2}) freeDoubles(list);

  // Every field not copied into this blank record ends up cleared. A new owning pointer in
  // MINLPnode must therefore either be released above or be carried over below, or its memory is
  // lost.
  MINLPnode kept{};
  kept.nId = node->nId;
  kept.nDebug = node->nDebug;
  kept.fDebug = node->fDebug;
  kept.nIsLinear = node->nIsLinear;
  // The subproblem handles survive the reset, so a re-used record still has its context and
  // arrays. NODEfreeSubproblem releases them and NODEclearSubproblem merely lets go of them.
  kept.pSubRec = node->pSubRec;
  kept.pSubCtx = node->pSubCtx;
  kept.pSubX = node->pSubX;
  kept.pSubLambda = node->pSubLambda;
  kept.pSubC = node->pSubC;
  kept.pSubObjGrad = node->pSubObjGrad;
  kept.pSubJac = node->pSubJac;
  kept.pSubHess = node->pSubHess;
  kept.pSubHessVector = node->pSubHessVector;
  kept.pAppX = node->pAppX;
  kept.pAppLambda = node->pAppLambda;
  *node = kept;
  node->nUnused = 1;
}

void NODEfreeSubproblem(MINLPnode *node) {
  if (node == nullptr) return;
  // The context goes before the record because it was created with that record as the argument of
  // its output callback.
  if (node->pSubCtx != nullptr) ZV_free(&node->pSubCtx);
  node->pSubCtx = nullptr;
  SUBrecordFree(&node->pSubRec);
  for (double **array : NODEsubproblemArrays(node)) freeDoubles(array);
}

void NODEfree(MINLPnode *node, int32_t freeSub, int32_t withPools) {
  if (node == nullptr) return;
  // The reset keeps the subproblem handles, so NODEfreeSubproblem can still find them afterwards.
  // With freeSub 0 they vanish with the node, so another node must already own them.
  NODEreset(node, withPools);
  if (freeSub != 0) NODEfreeSubproblem(node);
  void *raw = node;
  freeBytes(&raw);
}

void NODEsetStatus(int32_t status, MINLPnode *node, int32_t withPools) {
  node->nStatus = status;
  // A status outside this range is only recorded and the node stays alive. Inside it, a node with
  // a parent is finished and gets reported and cleared; a root keeps its data.
  if (status < NODE_STATUS_INTEGER_FEASIBLE || status > NODE_STATUS_SUBPROBLEM_ERROR) return;
  MINLPnode *parent = node->pParent;
  if (parent == nullptr) return;
  const int32_t k = childSlot(parent, node);
  if (k >= 0) {
    parent->nChildStatus[k] = status;
    // The bound has to be read before the reset below, which clears it. The node's own status is
    // wiped as well, so afterwards the result lives only in the parent's slot arrays.
    parent->dChildBound[k] = NODEgetBound(node);
    parent->pChild[k] = nullptr;
  }
  NODEreset(node, withPools);
}

void NODEfreeInheritedCutPool(MINLPnode *node) { releasePool(&node->pInheritedCuts); }

void NODEfreeOwnCutPool(MINLPnode *node) { releasePool(&node->pOwnCuts); }

ZV_context *NODEgetSubproblem(const MINLPnode *node, MINLPsubproblem **rec, double **x, double **lambda, double **c,
                              double **objGrad, double **jac, double **hess, double **hessVector, double **appX,
                              double **appLambda) {
  if (rec != nullptr) *rec = node->pSubRec;
  // The outputs are the node's own arrays, not copies, and stay valid only until the subproblem is
  // released. A null output argument is skipped.
  const std::pair<double **, double *> outputs[] = {
      {x, node->pSubX},         {lambda, node->pSubLambda},     {c, node->pSubC},
      {objGrad, node->pSubObjGrad}, {jac, node->pSubJac},       {hess, node->pSubHess},
      {hessVector, node->pSubHessVector}, {appX, node->pAppX}, {appLambda, node->pAppLambda}};
  for (const auto &[out, value] : outputs) {
    if (out != nullptr) *out = value;
  }
  return node->pSubCtx;
}
