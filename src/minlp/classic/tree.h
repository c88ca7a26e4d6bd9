// The search tree of the classic branch and bound: the root, blocks of node
// slots that are created in runs and recycled within the current block, a
// list of active node ids with the selection rules, and copies of the root's
// subproblem handles for nodes that share it. The tree owns its nodes; the
// active list only holds ids. Node id = slot + 10000 * block, -1 the root.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/node.h"

enum MINLPselectRule : int32_t {
  TREE_SELECT_AUTO = 0,
  TREE_SELECT_DEPTH_FIRST = 1,
  TREE_SELECT_BEST_BOUND = 2,
  TREE_SELECT_COMBINATION = 3,
};

constexpr int32_t kTreeBlockSize = 10000;  // node slots per block
constexpr int32_t kTreeMaxBlocks = 100000;
constexpr int32_t kTreeNodeRun = 100;        // nodes created at a time
constexpr int32_t kTreeActiveGrowth = 1000;  // active-list entries added when full

struct MINLPtree {
  ZV_context *pCtx;
  // Copies of the root's subproblem handles, set by TREEsaveRootSubproblem.
  ZV_context *pRootSubCtx;
  MINLPsubproblem *pRootSubRec;
  double *pRootSubX;
  double *pRootSubLambda;
  double *pRootSubC;
  double *pRootSubObjGrad;
  double *pRootSubJac;
  double *pRootSubHess;
  double *pRootSubHessVector;
  double *pRootAppX;
  double *pRootAppLambda;
  int32_t nHaveRootSub;
  int32_t nReuseRootSub;  // nodes share the root's subproblem and never release their own
  int32_t nSelectRule;    // MINLPselectRule
  int32_t nDebug;
  FILE *fDebug;
  int32_t nOutSub;  // mip_outsub, given to every node
  int32_t nObjGoal;
  int32_t nIsLinear;
  MINLPnode *pRoot;
  MINLPnode ***pBlocks;  // kTreeMaxBlocks blocks of kTreeBlockSize node pointers
  int32_t nNumBlocks;
  int32_t nNumInBlock;  // slots of the current block holding a node; -1 before the first block
  int32_t nNumActive;
  int32_t *pActiveIds;   // bottom first
  int32_t *pActiveLink;  // per slot: the slot below it
  int32_t nActiveTop;    // next free slot of the active list
  int32_t nActiveCap;
  int32_t nMaxBlocks;  // block limit, kTreeMaxBlocks unless lowered
};

// An empty tree with its root initialised (id -1, no parent).
MINLPtree *TREEcreate(ZV_context *ctx, int32_t nSelectRule, int32_t nDebug, FILE *fDebug, int32_t nObjGoal,
                      int32_t nOutSub, int32_t nReuseRootSub, int32_t nIsLinear, int32_t withPools);
// Releases the root with its subproblem, every node (with its subproblem
// unless nodes share the root's), the blocks, the active list and the tree.
void TREEfree(MINLPtree *tree, int32_t withPools);
inline MINLPnode *TREEgetRoot(const MINLPtree *tree) { return tree->pRoot; }
inline int32_t TREEgetNumActive(const MINLPtree *tree) { return tree->nNumActive; }
// Lowers the block limit (clamped to 1 .. kTreeMaxBlocks).
void TREEsetMaxBlocks(MINLPtree *tree, int32_t maxBlocks);
// The node of an id (-1 the root); none for an id the tree never made.
MINLPnode *TREEgetNode(const MINLPtree *tree, int32_t id);

// An initialised child of parent: a free slot of the current block, else the
// next slot of a new run. Past the block limit: the error line, then
// ZvFatalError{-503}.
MINLPnode *TREEnewNode(MINLPtree *tree, MINLPnode *parent, int32_t withPools);
void TREEpushActive(MINLPnode *node, MINLPtree *tree);
// The next node to process under the tree's rule, or none (see tree_select.cpp).
MINLPnode *TREEselectNode(MINLPnode *lastNode, MINLPtree *tree, double cutoff);

// Copies the root's eleven subproblem handles into the tree.
void TREEsaveRootSubproblem(MINLPnode *root, MINLPtree *tree);
inline ZV_context *TREEgetRootSubCtx(const MINLPtree *tree) { return tree->pRootSubCtx; }
inline MINLPsubproblem *TREEgetRootSubRec(const MINLPtree *tree) { return tree->pRootSubRec; }
inline double *TREEgetRootSubX(const MINLPtree *tree) { return tree->pRootSubX; }
inline double *TREEgetRootSubLambda(const MINLPtree *tree) { return tree->pRootSubLambda; }
inline double *TREEgetRootSubC(const MINLPtree *tree) { return tree->pRootSubC; }
inline double *TREEgetRootSubObjGrad(const MINLPtree *tree) { return tree->pRootSubObjGrad; }
inline double *TREEgetRootSubJac(const MINLPtree *tree) { return tree->pRootSubJac; }
inline double *TREEgetRootSubHess(const MINLPtree *tree) { return tree->pRootSubHess; }
inline double *TREEgetRootSubHessVector(const MINLPtree *tree) { return tree->pRootSubHessVector; }
inline double *TREEgetRootAppX(const MINLPtree *tree) { return tree->pRootAppX; }
inline double *TREEgetRootAppLambda(const MINLPtree *tree) { return tree->pRootAppLambda; }

// Debug listing of the tree's counts and active list; nothing without a file.
void TREEdump(FILE *file, const MINLPtree *tree, const char *title);
