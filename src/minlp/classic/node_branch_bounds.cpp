// The bounds of a variable in a node: each node's own decision (variable
// range, fixed list, bound list) and their tightest combination over the
// path to the root; whether a single decision fixes a variable, and the side
// of a GUB split a variable is on.
#include <algorithm>
#include <cfloat>

#include "context/alloc.h"
#include "minlp/classic/branching.h"

namespace {

bool onList(int32_t count, const int32_t list[], int32_t j) {
  return list != nullptr && std::find(list, list + count, j) != list + count;
}

// The tightest bound of one side that the node's own decision gives j:
// its variable range, its fixed list and its bound entries of that kind.
template <typename Tighter>
double decisionBound(const MINLPnode *node, int32_t j, double none, double branchBound, int32_t kind,
                     Tighter tighter) {
  double bound = none;
  if (node->nBranchDecType == NODE_DECISION_NONE) return bound;
  if (node->nBranchDecType == NODE_DECISION_VARIABLE && node->nBranchVar == j) bound = tighter(bound, branchBound);
  for (int32_t k = 0; k < node->nNumFixed; ++k) {
    if (node->pFixedVars[k] == j) bound = tighter(bound, node->pFixedVals[k]);
  }
  for (int32_t k = 0; k < node->nNumBnds; ++k) {
    if (node->pBndVars[k] == j && node->pBndKinds[k] == kind) bound = tighter(bound, node->pBndVals[k]);
  }
  return bound;
}

}  // namespace

double NODEgetDecLoBnd(const MINLPnode *node, int32_t j) {
  return decisionBound(node, j, -DBL_MAX, node->dBranchLo, NODE_BOUND_LOWER,
                       [](double a, double b) { return std::max(a, b); });
}

double NODEgetDecUpBnd(const MINLPnode *node, int32_t j) {
  return decisionBound(node, j, DBL_MAX, node->dBranchUp, NODE_BOUND_UPPER,
                       [](double a, double b) { return std::min(a, b); });
}

double NODEgetVarLoBnd(const MINLPnode *node, const double workLo[], int32_t j) {
  double lo = workLo[j];
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) lo = std::max(lo, NODEgetDecLoBnd(s, j));
  return lo;
}

double NODEgetVarUpBnd(const MINLPnode *node, const double workUp[], int32_t j) {
  double up = workUp[j];
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) up = std::min(up, NODEgetDecUpBnd(s, j));
  return up;
}

int32_t NODEisVarFixed(const MINLPnode *node, int32_t j) {
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) {
    if (s->nBranchDecType == NODE_DECISION_NONE) continue;
    if (NODEgetDecLoBnd(s, j) == NODEgetDecUpBnd(s, j)) return 1;
  }
  return 0;
}

int32_t NODEgubSide(const MINLPnode *node, int32_t g, int32_t j) {
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) {
    if (s->nBranchDecType != NODE_DECISION_GUB || s->nBranchGub != g) continue;
    if (onList(s->nNumZeroVars, s->pZeroVars, j)) return 0;
    if (onList(s->nNumOneVars, s->pOneVars, j)) return 1;
  }
  return -1;
}

double NODEgetBranchLo(const MINLPnode *node) { return NODEhasVarDecision(node) ? node->dBranchLo : -DBL_MAX; }
double NODEgetBranchUp(const MINLPnode *node) { return NODEhasVarDecision(node) ? node->dBranchUp : DBL_MAX; }

void NODEaddFixedVar(MINLPnode *node, ZV_context *ctx, int32_t var, double value) {
  if (node->nNumFixed == node->nFixedCap) {
    const uint64_t capacity = static_cast<uint64_t>(node->nFixedCap) + kNodeListGrowth;
    allocInts(ctx, &node->pFixedVars, capacity);
    allocDoubles(ctx, &node->pFixedVals, capacity);
    node->nFixedCap = static_cast<int32_t>(capacity);
  }
  node->pFixedVars[node->nNumFixed] = var;
  node->pFixedVals[node->nNumFixed] = value;
  node->nNumFixed += 1;
}
