// Node selection from the active list: depth first (the latest node worth
// processing, unworthy ones above it dropped), best bound (the best selection
// value, ties to the later push, none when it does not beat the cutoff) and
// their combination. Returns the node taken off the list, or none.
#include <cfloat>
#include <cstdio>

#include "minlp/classic/node_results.h"
#include "minlp/classic/tree.h"

namespace {

bool maximising(const MINLPtree *tree) { return tree->nObjGoal == 1; }

// The weaker of the node's own bound and its parent's.
double selectionValue(const MINLPnode *node, bool maximise) {
  const double own = NODEgetBound(node);
  const MINLPnode *parent = node->pParent;
  if (parent == nullptr) return own;
  const double inherited = NODEgetBound(parent);
  const bool infinite = own == DBL_MAX || own == -DBL_MAX;
  const bool tighter = maximise ? own <= inherited : own >= inherited;
  return infinite || tighter ? inherited : own;
}

// The cutoff (incumbent objective) is strictly worse than the value.
bool worthProcessing(double value, double cutoff, bool maximise) {
  return maximise ? cutoff < value : cutoff > value;
}

// The debug file when mip_debug is on, else none.
FILE *debugFile(const MINLPtree *tree) { return tree->nDebug == 1 ? tree->fDebug : nullptr; }

MINLPnode *selectDepthFirst(MINLPtree *tree, double cutoff) {
  const bool maximise = maximising(tree);
  while (tree->nNumActive > 0) {
    const int32_t slot = tree->nActiveTop - 1;
    MINLPnode *node = TREEgetNode(tree, tree->pActiveIds[slot]);
    tree->nActiveTop = tree->pActiveLink[slot] + 1;
    tree->nNumActive -= 1;
    if (node == nullptr) continue;
    const double value = selectionValue(node, maximise);
    if (worthProcessing(value, cutoff, maximise)) return node;
    if (FILE *file = debugFile(tree)) {
      std::fprintf(file, "Select is pruning node %p, relax bound = %24.16e.\n", static_cast<void *>(node), value);
      std::fflush(file);
    }
  }
  return nullptr;
}

void removeSlot(MINLPtree *tree, int32_t b) {
  for (int32_t j = b; j + 1 < tree->nActiveTop; ++j) {
    tree->pActiveIds[j] = tree->pActiveIds[j + 1];
    tree->pActiveLink[j] = tree->pActiveLink[j + 1] - 1;
  }
  tree->nActiveTop -= 1;
  tree->nNumActive -= 1;
}

MINLPnode *selectBestBound(MINLPtree *tree, double cutoff) {
  const bool maximise = maximising(tree);
  double best = maximise ? -DBL_MAX : DBL_MAX;
  int32_t bestSlot = -1;
  for (int32_t slot = tree->nActiveTop - 1; slot >= 0; --slot) {
    const MINLPnode *node = TREEgetNode(tree, tree->pActiveIds[slot]);
    if (node == nullptr) continue;
    const double value = selectionValue(node, maximise);
    if (maximise ? value > best : value < best) {
      best = value;
      bestSlot = slot;
    }
  }
  if (bestSlot < 0) return nullptr;
  if (!worthProcessing(best, cutoff, maximise)) {
    if (FILE *file = debugFile(tree)) {
      std::fprintf(file, "Select is pruning remaining nodes, best relax bound = %24.16e.\n", best);
      std::fflush(file);
    }
    return nullptr;
  }
  MINLPnode *node = TREEgetNode(tree, tree->pActiveIds[bestSlot]);
  removeSlot(tree, bestSlot);
  return node;
}

// lastNode's parent has three live children, all branched.
bool lastSplitFullyBranched(const MINLPnode *lastNode) {
  if (lastNode == nullptr || lastNode->pParent == nullptr) return false;
  for (const MINLPnode *child : lastNode->pParent->pChild) {
    if (child == nullptr || child->nStatus != NODE_STATUS_BRANCHED) return false;
  }
  return true;
}

}  // namespace

MINLPnode *TREEselectNode(MINLPnode *lastNode, MINLPtree *tree, double cutoff) {
  switch (tree->nSelectRule) {
    case TREE_SELECT_DEPTH_FIRST:
      return selectDepthFirst(tree, cutoff);
    case TREE_SELECT_BEST_BOUND:
      return selectBestBound(tree, cutoff);
    case TREE_SELECT_COMBINATION:
      return lastSplitFullyBranched(lastNode) ? selectBestBound(tree, cutoff) : selectDepthFirst(tree, cutoff);
    default:
      return nullptr;
  }
}
