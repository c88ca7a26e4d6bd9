// Creation and release of the search tree, node slots in blocks (free slots
// of the current block re-used, new ones made in runs), the active list's
// append and the copies of the root's subproblem handles. Past the block
// limit TREEnewNode ends the solve with -503.
#include "minlp/classic/tree.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "output/message.h"

namespace {

constexpr int32_t kTooManyNodesCode = -503;

void releaseNodeBlock(MINLPtree *tree, int32_t b, int32_t withPools, const ZV_context *rootSubCtx) {
  MINLPnode **block = tree->pBlocks[b];
  for (int32_t slot = 0; slot < kTreeBlockSize; ++slot) {
    MINLPnode *node = block[slot];
    // The scan covers the whole block, not just the first nNumInBlock slots, so a slot not yet
    // filled must read as null.
    if (node == nullptr) continue;
    // A node holding the root's subproblem never releases it.
    const bool ownsSub = tree->nReuseRootSub == 0 && (node->pSubCtx == nullptr || node->pSubCtx != rootSubCtx);
    NODEfree(node, ownsSub ? 1 : 0, withPools);
  }
  void *raw = block;
  freeBytes(&raw);
  tree->pBlocks[b] = nullptr;
}

// A first free slot of the current block, none when all are in use.
MINLPnode *freeSlotOfCurrentBlock(const MINLPtree *tree) {
  // Before the first block there is nothing to scan and nNumInBlock is still -1. Only the last
  // block is searched, so free slots in earlier ones are not found.
  if (tree->nNumBlocks == 0) return nullptr;
  MINLPnode **block = tree->pBlocks[tree->nNumBlocks - 1];
  for (int32_t slot = 0; slot < tree->nNumInBlock; ++slot) {
    if (block[slot]->nUnused == 1) return block[slot];
  }
  return nullptr;
}

void appendBlock(MINLPtree *tree) {
  if (tree->nNumBlocks >= tree->nMaxBlocks) {
    logMessage(tree->pCtx, "ERROR: Too many nodes created, maximum number is %d.\n",
               tree->nMaxBlocks * kTreeBlockSize);
    throw ZvFatalError{kTooManyNodesCode};
  }
  void *raw = nullptr;
  allocBytes(tree->pCtx, &raw, sizeof(MINLPnode *) * kTreeBlockSize);
  tree->pBlocks[tree->nNumBlocks] = static_cast<MINLPnode **>(raw);
  // The count rises only once the block is stored, so TREEfree does not walk to a missing one; the
  // zero below makes the next run start at slot 0.
  tree->nNumBlocks += 1;
  tree->nNumInBlock = 0;
}

}  // namespace

MINLPtree *TREEcreate(ZV_context *ctx, int32_t nSelectRule, int32_t nDebug, FILE *fDebug, int32_t nObjGoal,
                      int32_t nOutSub, int32_t nReuseRootSub, int32_t nIsLinear, int32_t withPools) {
  void *raw = nullptr;
  allocBytes(ctx, &raw, sizeof(MINLPtree));
  auto *tree = static_cast<MINLPtree *>(raw);
  tree->pCtx = ctx;
  tree->nReuseRootSub = nReuseRootSub;
  tree->nSelectRule = nSelectRule;
  tree->nDebug = nDebug;
  tree->fDebug = fDebug;
  tree->nOutSub = nOutSub;
  tree->nObjGoal = nObjGoal;
  tree->nIsLinear = nIsLinear;
  tree->nNumInBlock = -1;
  tree->nMaxBlocks = kTreeMaxBlocks;
  // On a failure TREEfree runs on the half-built tree, so fields not assigned yet, such as
  // nNumBlocks, have to come zeroed from allocBytes.
  try {
    void *blocks = nullptr;
    // The table has room for kTreeMaxBlocks from the start and does not grow, which is why
    // TREEsetMaxBlocks clamps to that value.
    allocBytes(ctx, &blocks, sizeof(MINLPnode **) * kTreeMaxBlocks);
    tree->pBlocks = static_cast<MINLPnode ***>(blocks);
    tree->pRoot = NODEalloc(ctx, kNodeRootId, nDebug, fDebug, nIsLinear);
    NODEinit(ctx, tree->pRoot, nullptr, nObjGoal, nOutSub, withPools);
  } catch (...) {
    TREEfree(tree, withPools);
    throw;
  }
  return tree;
}

void TREEfree(MINLPtree *tree, int32_t withPools) {
  if (tree == nullptr) return;
  // The nodes go first, while the root's subproblem still tells which of them share it.
  const ZV_context *rootSubCtx = tree->pRoot != nullptr ? tree->pRoot->pSubCtx : nullptr;
  for (int32_t b = 0; b < tree->nNumBlocks; ++b) releaseNodeBlock(tree, b, withPools, rootSubCtx);
  // The root lies outside the blocks and is freed with its subproblem; the tree's pRootSub copies
  // are the same pointers and are not freed again.
  NODEfree(tree->pRoot, 1, withPools);
  void *blocks = tree->pBlocks;
  freeBytes(&blocks);
  freeInts(&tree->pActiveIds);
  freeInts(&tree->pActiveLink);
  void *raw = tree;
  freeBytes(&raw);
}

void TREEsetMaxBlocks(MINLPtree *tree, int32_t maxBlocks) {
  tree->nMaxBlocks = std::clamp(maxBlocks, 1, kTreeMaxBlocks);
}

MINLPnode *TREEgetNode(const MINLPtree *tree, int32_t id) {
  // Tested before the sign and the division because the root has no slot in a block.
  if (id == kNodeRootId) return tree->pRoot;
  if (id < 0) return nullptr;
  const int32_t b = id / kTreeBlockSize;
  const int32_t slot = id % kTreeBlockSize;
  // Only the last block can be partly filled, since a new one is appended once the current one is
  // full; the slot test keeps out places without a node.
  if (b >= tree->nNumBlocks || (b == tree->nNumBlocks - 1 && slot >= tree->nNumInBlock)) return nullptr;
  return tree->pBlocks[b][slot];
}

MINLPnode *TREEnewNode(MINLPtree *tree, MINLPnode *parent, int32_t withPools) {
  MINLPnode *node = freeSlotOfCurrentBlock(tree);
  if (node == nullptr) {
    if (tree->nNumBlocks == 0 || tree->nNumInBlock >= kTreeBlockSize) appendBlock(tree);
    const int32_t b = tree->nNumBlocks - 1;
    MINLPnode **block = tree->pBlocks[b];
    const int32_t first = tree->nNumInBlock;
    const int32_t end = std::min(first + kTreeNodeRun, kTreeBlockSize);
    // The count rises with each node made, so a failure leaves no slot unaccounted.
    for (int32_t slot = first; slot < end; ++slot) {
      // The id is the inverse of TREEgetNode's division: slot 3 of block 2 gets 2 * kTreeBlockSize
      // + 3.
      block[slot] = NODEalloc(tree->pCtx, slot + kTreeBlockSize * b, tree->nDebug, tree->fDebug, tree->nIsLinear);
      tree->nNumInBlock = slot + 1;
    }
    // The caller gets the first node of the run; the others are left for later calls, which look
    // for nUnused equal to 1.
    node = block[first];
  }
  NODEinit(tree->pCtx, node, parent, tree->nObjGoal, tree->nOutSub, withPools);
  return node;
}

void TREEpushActive(MINLPnode *node, MINLPtree *tree) {
  if (tree->nActiveTop == tree->nActiveCap) {
    const uint64_t capacity = static_cast<uint64_t>(tree->nActiveCap) + kTreeActiveGrowth;
    // Both arrays grow before nActiveCap is raised, so a failed allocation does not leave a
    // recorded capacity that one of them lacks.
    allocInts(tree->pCtx, &tree->pActiveIds, capacity);
    allocInts(tree->pCtx, &tree->pActiveLink, capacity);
    tree->nActiveCap = static_cast<int32_t>(capacity);
  }
  const int32_t top = tree->nActiveTop;
  tree->pActiveIds[top] = node->nId;
  // An entry links to the one pushed just below it: the first gets -1, the third gets 1.
  tree->pActiveLink[top] = top - 1;
  tree->nActiveTop += 1;
  tree->nNumActive += 1;
}

void TREEsaveRootSubproblem(MINLPnode *root, MINLPtree *tree) {
  // Only pointers are copied, so root and tree refer to the same arrays; if the root's handles are
  // replaced later, the copies keep the old ones until the next call.
  tree->pRootSubCtx = root->pSubCtx;
  tree->pRootSubRec = root->pSubRec;
  tree->pRootSubX = root->pSubX;
  tree->pRootSubLambda = root->pSubLambda;
  tree->pRootSubC = root->pSubC;
  tree->pRootSubObjGrad = root->pSubObjGrad;
  tree->pRootSubJac = root->pSubJac;
  tree->pRootSubHess = root->pSubHess;
  tree->pRootSubHessVector = root->pSubHessVector;
  tree->pRootAppX = root->pAppX;
  tree->pRootAppLambda = root->pAppLambda;
  tree->nHaveRootSub = 1;
}
