// A node of the classic branch and bound: its place in the tree, status,
// relaxation bound, the branching decision that made it, the fixings and
// bounds it adds, the handles of its continuous subproblem and its two cut
// pools. Node slots are recycled: a reset keeps the id, the debug fields and
// the subproblem handles, so a re-used slot keeps its subproblem instance.
// Memory comes from the context's allocators (out of memory throws
// ZvFatalError{-503}); a node belongs to the solve's thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/pool.h"
#include "minlp/classic/subproblem_record.h"

enum MINLPnodeStatus : int32_t {
  NODE_STATUS_NONE = 0,  // not finished yet
  NODE_STATUS_BRANCHED = 1,
  NODE_STATUS_INTEGER_FEASIBLE = 2,
  NODE_STATUS_BOUND_NOT_GOOD = 3,  // relaxation bound not good enough
  NODE_STATUS_INFEASIBLE = 4,
  NODE_STATUS_SUBPROBLEM_ERROR = 5,
};

enum MINLPbranchDecType : int32_t {
  NODE_DECISION_NONE = 0,
  NODE_DECISION_VARIABLE = 1,
  NODE_DECISION_GUB = 2,
  NODE_DECISION_STRONG_MARK = 3,  // marked by strong branching
};

enum MINLPbranchDir : int32_t { NODE_BRANCH_DOWN = 1, NODE_BRANCH_UP = 2 };
enum MINLPboundKind : int32_t { NODE_BOUND_LOWER = 1, NODE_BOUND_UPPER = 2 };

constexpr int32_t kNodeChildSlots = 3;
constexpr int32_t kNodeRootId = -1;  // the root and the work nodes of heuristics
constexpr int32_t kNodeListGrowth = 8;  // entries added to a fixed or bound list when full

struct MINLPnode {
  int32_t nId;
  int32_t nUnused;  // 1 while the slot is free
  MINLPnode *pParent;
  MINLPnode *pChild[kNodeChildSlots];  // live children; cleared as each is released
  int32_t nStatus;  // MINLPnodeStatus
  int32_t nLevel;
  int32_t nHaveRelaxSol;
  double dRelaxObj;
  double *pRelaxX;
  int32_t *pRelaxVarStatus;
  int32_t *pRelaxConStatus;
  int32_t nRelaxNumVars;
  int32_t nRelaxNumCons;
  int32_t nObjGoal;  // 0 minimise, 1 maximise
  int32_t nHaveBound;
  double dBound;
  int32_t nChildStatus[kNodeChildSlots];  // status of each child when it was released
  double dChildBound[kNodeChildSlots];    // ... and its bound
  int32_t nBranchDecType;  // MINLPbranchDecType
  int32_t nBranchVar;
  int32_t nBranchDir;
  double dBranchLo;
  double dBranchUp;
  int32_t nBranchGub;
  int32_t nBranchGubCon;
  int32_t nNumZeroVars;
  int32_t *pZeroVars;
  int32_t nNumOneVars;
  int32_t *pOneVars;
  int32_t nNumFixed;
  int32_t nFixedCap;
  int32_t *pFixedVars;
  double *pFixedVals;
  int32_t nNumBnds;
  int32_t nBndsCap;
  int32_t *pBndVars;
  int32_t *pBndKinds;  // MINLPboundKind
  double *pBndVals;
  int32_t nSubIsNLP;  // 1 NLP, 0 LP master of the hybrid method, -1 not built
  int32_t nSubNLPF;
  int32_t nSubFixedInt;
  int32_t nSubHeur;
  int32_t nSubSBranch;
  int32_t nSubMPEC;
  int32_t nHaveSavedX;
  double *pSavedX;
  int32_t nSubShared;  // 1 while the node uses the tree's root subproblem
  int32_t nDebug;
  int32_t nOutSub;  // mip_outsub
  FILE *fDebug;
  int32_t nIsLinear;
  // Subproblem handles, kept across re-use of the slot.
  MINLPsubproblem *pSubRec;
  ZV_context *pSubCtx;
  double *pSubX;
  double *pSubLambda;
  double *pSubC;
  double *pSubObjGrad;
  double *pSubJac;
  double *pSubHess;
  double *pSubHessVector;
  double *pAppX;
  double *pAppLambda;
  double *pAppX2;  // work array of heuristic subproblems; released on re-use
  CUTSpool *pInheritedCuts;
  CUTSpool *pOwnCuts;  // the root's own pool is the global pool
  int32_t *pVarMark;
  int32_t nNumCons;
  int32_t nNumGlobalCuts;
  int32_t nNumGenCuts;
  int32_t nNumLocalCuts;
  double dGuide;
};

// ---- Life cycle ----
// A zeroed, free node (nUnused 1) with the given id and debug fields.
MINLPnode *NODEalloc(ZV_context *ctx, int32_t id, int32_t nDebug, FILE *fDebug, int32_t nIsLinear);
// Puts the node in use below parent (none for the root). With withPools the
// node gets its variable marks, and a node without parent its own pool.
void NODEinit(ZV_context *ctx, MINLPnode *node, MINLPnode *parent, int32_t nObjGoal, int32_t nOutSub,
              int32_t withPools);
// Releases the node's own data, its pools and marks, and
// frees the slot; the id, the debug fields and the subproblem handles stay.
void NODEreset(MINLPnode *node, int32_t withPools);
// The handles of the node's subproblem arrays, pSubX to pAppLambda (not pAppX2).
inline std::array<double **, 9> NODEsubproblemArrays(MINLPnode *node) {
  return {&node->pSubX,    &node->pSubLambda,     &node->pSubC, &node->pSubObjGrad, &node->pSubJac,
          &node->pSubHess, &node->pSubHessVector, &node->pAppX, &node->pAppLambda};
}
// NODEreset, with freeSub the subproblem too, then the record itself.
void NODEfree(MINLPnode *node, int32_t freeSub, int32_t withPools);
// Releases the subproblem context, its record and the arrays pSubX to
// pAppLambda, and clears those handles; nothing for a missing node.
void NODEfreeSubproblem(MINLPnode *node);
// Sets the status. A finished node (2 to 5) with a parent reports its status
// and bound to the parent's slot that holds it, leaves that slot and is reset.
void NODEsetStatus(int32_t status, MINLPnode *node, int32_t withPools);

// ---- Plain accessors ----
inline int32_t NODEisUnused(const MINLPnode *node) { return node->nUnused; }
inline int32_t NODEgetId(const MINLPnode *node) { return node->nId; }
inline MINLPnode *NODEgetParent(const MINLPnode *node) { return node->pParent; }
inline MINLPnode *NODEgetChild1(const MINLPnode *node) { return node->pChild[0]; }
inline MINLPnode *NODEgetChild2(const MINLPnode *node) { return node->pChild[1]; }
inline MINLPnode *NODEgetChild3(const MINLPnode *node) { return node->pChild[2]; }
inline void NODEsetChild1(MINLPnode *child, MINLPnode *parent) { parent->pChild[0] = child; }
inline void NODEsetChild2(MINLPnode *child, MINLPnode *parent) { parent->pChild[1] = child; }
inline void NODEsetChild3(MINLPnode *child, MINLPnode *parent) { parent->pChild[2] = child; }
inline int32_t NODEisRoot(const MINLPnode *node) { return node->pParent == nullptr ? 1 : 0; }
// The root of the node's tree.
inline const MINLPnode *NODEgetRoot(const MINLPnode *node) {
  while (node->pParent != nullptr) node = node->pParent;
  return node;
}
inline int32_t NODEgetStatus(const MINLPnode *node) { return node->nStatus; }
inline int32_t NODEgetLevel(const MINLPnode *node) { return node->nLevel; }
inline CUTSpool *NODEgetInheritedCutPool(const MINLPnode *node) { return node->pInheritedCuts; }
inline CUTSpool *NODEgetCutPool(const MINLPnode *node) { return node->pOwnCuts; }
inline void NODEsetNumGlobalCuts(MINLPnode *node, int32_t count) { node->nNumGlobalCuts = count; }
inline void NODEsetNumGenCuts(MINLPnode *node, int32_t count) { node->nNumGenCuts = count; }
inline void NODEsetNumLocalCuts(MINLPnode *node, int32_t count) { node->nNumLocalCuts = count; }
inline void NODEsetSubShared(MINLPnode *node, int32_t shared) { node->nSubShared = shared; }
// Releases the inherited pool and clears it.
void NODEfreeInheritedCutPool(MINLPnode *node);
void NODEfreeOwnCutPool(MINLPnode *node);
// The subproblem context; the other handles through the optional outputs.
ZV_context *NODEgetSubproblem(const MINLPnode *node, MINLPsubproblem **rec, double **x, double **lambda, double **c,
                              double **objGrad, double **jac, double **hess, double **hessVector, double **appX,
                              double **appLambda);
