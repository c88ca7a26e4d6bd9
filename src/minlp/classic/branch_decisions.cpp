// The decisions a child of the classic branch and bound records: a variable
// range, with the fixings it implies along the GUB rows containing a
// variable fixed to 0 or 1 (mip_implications), or a split of a GUB row.
#include <algorithm>
#include <cfloat>

#include "context/alloc.h"
#include "minlp/classic/branching.h"
#include "zorvan.h"

namespace {

using zorvan::MINLPgub;

// j fixed to 1: every other member of g that no single decision fixes, that
// no split of g puts on its zero side and that may still be 0, becomes 0.
void fixOthersToZero(MINLPnode *child, ZV_context *ctx, const MINLPgub *gub, int g, int32_t j,
                     const double workLo[]) {
  int pos = -1;
  for (int e = zorvan::GUBnextVar(gub, g, &pos); e >= 0; e = zorvan::GUBnextVar(gub, g, &pos)) {
    if (e == j || NODEisVarFixed(child, e) != 0 || NODEgubSide(child, g, e) == 0) continue;
    if (NODEgetVarLoBnd(child, workLo, e) <= 0.0) NODEaddFixedVar(child, ctx, e, 0.0);
  }
}

// j fixed to 0 in an equality row g: when exactly one free member e shares
// j's side, that side's sum decides e.
void fixLastOnSide(MINLPnode *child, ZV_context *ctx, const MINLPgub *gub, int g, int32_t j, const double workLo[],
                   const double workUp[]) {
  const int32_t side = NODEgubSide(child, g, j);
  int32_t last = -1, count = 0;
  int pos = -1;
  for (int e = zorvan::GUBnextVar(gub, g, &pos); e >= 0; e = zorvan::GUBnextVar(gub, g, &pos)) {
    if (e == j || NODEisVarFixed(child, e) != 0 || NODEgubSide(child, g, e) != side) continue;
    last = e;
    ++count;
  }
  if (count != 1) return;
  if (side != 0 && NODEgetVarUpBnd(child, workUp, last) >= 1.0) NODEaddFixedVar(child, ctx, last, 1.0);
  if (side == 0 && NODEgetVarLoBnd(child, workLo, last) <= 0.0) NODEaddFixedVar(child, ctx, last, 0.0);
}

void copyList(ZV_context *ctx, int32_t count, const int32_t from[], int32_t *numOut, int32_t **listOut) {
  freeInts(listOut);
  *numOut = count;
  if (count <= 0) return;
  allocInts(ctx, listOut, static_cast<uint64_t>(count));
  std::copy(from, from + count, *listOut);
}

}  // namespace

void NODEsetBranchVar(MINLPnode *child, ZV_context *ctx, int32_t j, int32_t dir, double lo, double up,
                      const double workLo[], const double workUp[], const MINLPgub *gub) {
  child->nBranchDecType = NODE_DECISION_VARIABLE;
  child->nBranchVar = j;
  child->nBranchDir = dir;
  child->dBranchLo = lo;
  child->dBranchUp = up;
  if (ctx->options.mip_implications != ZV_MIP_IMPLICATNS_YES || gub == nullptr || lo != up) return;
  if (up != 0.0 && up != 1.0) return;
  int pos = -1;
  for (int g = zorvan::GUBnextContainingVar(gub, j, &pos); g >= 0; g = zorvan::GUBnextContainingVar(gub, j, &pos)) {
    if (up == 1.0) {
      fixOthersToZero(child, ctx, gub, g, j, workLo);
    } else if (zorvan::GUBisEquality(gub, g) != 0) {
      fixLastOnSide(child, ctx, gub, g, j, workLo, workUp);
    }
  }
}

void NODEsetGubBranch(MINLPnode *child, ZV_context *ctx, int32_t g, int32_t con, int32_t numZero,
                      const int32_t zeroVars[], int32_t numOne, const int32_t oneVars[]) {
  child->nBranchDecType = NODE_DECISION_GUB;
  child->nBranchGub = g;
  child->nBranchGubCon = con;
  copyList(ctx, numZero, zeroVars, &child->nNumZeroVars, &child->pZeroVars);
  copyList(ctx, numOne, oneVars, &child->nNumOneVars, &child->pOneVars);
}
