// Branching on one variable j at a value a: two children [lo, f] and
// [g, up] around a (an integral a keeps to one side), or under
// mip_branchrule 4 three children j <= a - 1, j >= a + 1 and j = a, each
// guided by the distance of its bound from the reference solutions. A value
// outside j's range in the node is clipped into it first, so no child
// repeats its parent.
#include <algorithm>
#include <cmath>

#include "minlp/classic/branching.h"
#include "zorvan.h"

namespace {

struct Range {
  double lo, up;
};

void addVarChild(MINLPsolver *solver, MINLPnode *node, int32_t slot, int32_t j, int32_t dir, Range r) {
  MINLPnode *child = NODEnewChild(solver, node, slot);
  NODEsetBranchVar(child, solver->pCtx, j, dir, r.lo, r.up, solver->pXLoBnds, solver->pXUpBnds, solver->pGub);
  TREEpushActive(child, solver->pTree);
}

void addGuidedChild(MINLPsolver *solver, MINLPnode *node, int32_t slot, int32_t j, int32_t dir, Range r,
                    double guideValue) {
  addVarChild(solver, node, slot, j, dir, r);
  MINLPnode *child = node->pChild[slot - 1];
  NODEsetGuide(child, NODEgetGuide(node) + MINLPrefDistance(solver, j, guideValue));
}

void branchThreeWay(MINLPsolver *solver, int32_t j, MINLPnode *node, double a, Range r) {
  if (r.lo <= a - 1.0) addGuidedChild(solver, node, 1, j, NODE_BRANCH_DOWN, {r.lo, a - 1.0}, a - 1.0);
  if (r.up >= a + 1.0) addGuidedChild(solver, node, 2, j, NODE_BRANCH_UP, {a + 1.0, r.up}, a + 1.0);
  addGuidedChild(solver, node, 3, j, NODE_BRANCH_UP, {a, a}, a);
}

void branchTwoWay(MINLPsolver *solver, int32_t j, MINLPnode *node, double a, Range r) {
  const double f = std::max(r.lo, std::floor(a));
  const double g = std::min(r.up, std::ceil(a));
  Range down{r.lo, f}, up{g, r.up};
  if (f == g) {
    if (r.lo < a && a < r.up) {
      down = {r.lo, a};
      up = {a + 1.0, r.up};
    } else if (a == r.up) {
      down = {r.lo, a - 1.0};
      up = {a, a};
    } else {
      down = {a, a};
      up = {a + 1.0, r.up};
    }
  }
  if (solver->pCtx->options.mip_selectdir == ZV_MIP_SELECTDIR_DOWN) {
    addVarChild(solver, node, 2, j, NODE_BRANCH_UP, up);
    addVarChild(solver, node, 1, j, NODE_BRANCH_DOWN, down);
  } else {
    addVarChild(solver, node, 1, j, NODE_BRANCH_DOWN, down);
    addVarChild(solver, node, 2, j, NODE_BRANCH_UP, up);
  }
}

}  // namespace

void NODEbranchOnVariable(MINLPsolver *solver, int32_t j, MINLPnode *node, double a) {
  const Range r{NODEgetVarLoBnd(node, solver->pXLoBnds, j), NODEgetVarUpBnd(node, solver->pXUpBnds, j)};
  if (!(r.lo < r.up)) return;
  a = std::min(std::max(a, r.lo), r.up);
  if (solver->pCtx->options.mip_branchrule == ZV_MIP_BRANCH_LESSFRAC) {
    branchThreeWay(solver, j, node, a, r);
  } else {
    branchTwoWay(solver, j, node, a, r);
  }
  NODEdumpChildren(solver, node, "Added two new child nodes.\n");
}
