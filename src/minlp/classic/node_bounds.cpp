// Relaxation bounds of nodes and their propagation to the ancestors: a
// parent's bound becomes the weakest of its children's when that is tighter
// than its own. NODEpropagateBound returns 1 when the walk passed the root,
// 0 when it stopped at a parent it could not tighten.
#include <algorithm>
#include <cfloat>

#include "context/alloc.h"
#include "minlp/classic/node_results.h"

namespace {

// The two slots of every split; the third only holds a child after a
// three-way split.
constexpr int32_t kTwoWaySlots = 2;

// The bound child slot k contributes to p, or false for a third slot that
// never held a child. Slots 1 and 2 without a child give p's worst bound.
bool childBound(const MINLPnode *p, int32_t k, double *bound) {
  if (p->pChild[k] != nullptr) {
    *bound = NODEgetBound(p->pChild[k]);
  } else if (p->nChildStatus[k] != NODE_STATUS_NONE) {
    *bound = p->dChildBound[k];
  } else if (k < kTwoWaySlots) {
    *bound = NODEgetWorstBound(p);
  } else {
    return false;
  }
  return true;
}

}  // namespace

double NODEgetWorstBound(const MINLPnode *node) { return node->nObjGoal == 1 ? DBL_MAX : -DBL_MAX; }

double NODEgetBound(const MINLPnode *node) { return node->nHaveBound == 1 ? node->dBound : NODEgetWorstBound(node); }

void NODEsetBound(MINLPnode *node, double value) {
  node->nHaveBound = 1;
  node->dBound = value;
}

void NODEsetBoundInfeasible(MINLPnode *node) { NODEsetBound(node, node->nObjGoal == 1 ? -DBL_MAX : DBL_MAX); }

int32_t NODEpropagateBound(MINLPnode *node) {
  for (MINLPnode *p = node->pParent; p != nullptr; p = p->pParent) {
    const bool minimise = p->nObjGoal == 0;
    if (!minimise && p->nObjGoal != 1) return 0;
    const double b = NODEgetBound(p);
    double e = minimise ? DBL_MAX : -DBL_MAX;
    for (int32_t k = 0; k < kNodeChildSlots; ++k) {
      double c = 0.0;
      if (childBound(p, k, &c)) e = minimise ? std::min(e, c) : std::max(e, c);
    }
    const bool isRoot = p->pParent == nullptr;
    if (minimise && (!(e > b) || (e >= DBL_MAX && isRoot))) return 0;
    if (!minimise && (!(e < b) || (e <= -DBL_MAX && isRoot))) return 0;
    NODEsetBound(p, e);
  }
  return 1;
}

void NODEaddVarBound(MINLPnode *node, ZV_context *ctx, int32_t var, int32_t kind, double value) {
  if (node->nNumBnds == node->nBndsCap) {
    const uint64_t capacity = static_cast<uint64_t>(node->nBndsCap) + kNodeListGrowth;
    allocInts(ctx, &node->pBndVars, capacity);
    allocInts(ctx, &node->pBndKinds, capacity);
    allocDoubles(ctx, &node->pBndVals, capacity);
    node->nBndsCap = static_cast<int32_t>(capacity);
  }
  const int32_t i = node->nNumBnds;
  node->pBndVars[i] = var;
  node->pBndKinds[i] = kind;
  node->pBndVals[i] = value;
  node->nNumBnds += 1;
}
