// Branching on a GUB row (mip_gub_branch): among the equality rows with at
// least two fractional free members, the longest (or, with priorities, the
// one with the highest fractional priority) is split into two sides, each
// child forcing one side to zero. Returns 1 when it branched, else 0 (no
// row qualifies, or the kept row has at most three counted members).
#include <vector>

#include "linalg/tolerance.h"
#include "minlp/classic/branching.h"
#include "zorvan.h"

namespace {

using zorvan::MINLPgub;

struct GubCount {
  int32_t len = 0, frac = 0, priority = 0;
};

void debugLine(const MINLPsolver *solver, const char *format, int32_t a, int32_t b = 0, int32_t c = 0) {
  if (solver->nDebug == 1 && solver->fDebug != nullptr) std::fprintf(solver->fDebug, format, a, b, c);
}

bool isFractional(const ZV_context *ctx, double value) {
  int32_t rounded = 0;
  return isIntegral(value, ctx->options.mip_integer_tol, &rounded) == 0;
}

// A member of g counts when no single decision fixes it and no split of g
// puts it on its zero side.
bool counted(const MINLPnode *node, int g, int e) { return NODEisVarFixed(node, e) == 0 && NODEgubSide(node, g, e) != 0; }

GubCount countRow(const MINLPsolver *solver, const double x[], const MINLPnode *node, int g) {
  const ZV_context *ctx = solver->pCtx;
  const bool priorities = ctx->mipPrioritiesSet != 0 && ctx->app_xPriorities != nullptr;
  GubCount c;
  debugLine(solver, "TBD counting GUB %d\n", g);
  int pos = -1;
  for (int e = zorvan::GUBnextVar(solver->pGub, g, &pos); e >= 0; e = zorvan::GUBnextVar(solver->pGub, g, &pos)) {
    debugLine(solver, "TBD   testing var %d\n", e);
    if (!counted(node, g, e)) continue;
    debugLine(solver, "TBD     yes its included (var %d)\n", e);
    c.len += 1;
    if (!isFractional(ctx, x[e])) continue;
    c.frac += 1;
    if (priorities) c.priority = std::max(c.priority, ctx->app_xPriorities[e]);
  }
  return c;
}

// The row to split, or -1: the first with two fractional members, replaced
// by a longer one (more fractional on ties), or by priority when any is set.
int chooseRow(const MINLPsolver *solver, const std::vector<GubCount> &counts, int32_t topPriority) {
  int kept = -1;
  for (int g = 0; g < static_cast<int>(counts.size()); ++g) {
    const GubCount &c = counts[static_cast<size_t>(g)];
    if (c.frac < 2) continue;
    debugLine(solver, "TBD considering GUB %d, num frac %d, length %d\n", g, c.frac, c.len);
    if (kept < 0) {
      kept = g;
      continue;
    }
    const GubCount &k = counts[static_cast<size_t>(kept)];
    const bool better = topPriority < 1 ? (c.len > k.len || (c.len == k.len && c.frac > k.frac))
                                        : c.priority > k.priority;
    if (better) kept = g;
  }
  return kept;
}

}  // namespace

int32_t NODEbranchOnGub(MINLPsolver *solver, const double x[], MINLPnode *node) {
  ZV_context *ctx = solver->pCtx;
  const MINLPgub *gub = solver->pGub;
  if (ctx->options.mip_gub_branch == ZV_MIP_GUB_BRANCH_NO || gub == nullptr) return 0;
  std::vector<GubCount> counts(static_cast<size_t>(zorvan::GUBgetCount(gub)));
  int32_t topPriority = 0;
  int pos = -1;
  for (int g = zorvan::GUBnextInOrder(gub, &pos); g >= 0; g = zorvan::GUBnextInOrder(gub, &pos)) {
    if (zorvan::GUBisEquality(gub, g) == 0) continue;
    counts[static_cast<size_t>(g)] = countRow(solver, x, node, g);
    topPriority = std::max(topPriority, counts[static_cast<size_t>(g)].priority);
  }
  const int f = chooseRow(solver, counts, topPriority);
  if (f < 0 || counts[static_cast<size_t>(f)].len <= kBranchGubMinLength) return 0;
  // The first fractional member opens A, the second opens B; the others
  // keep the sides balanced, A first.
  std::vector<int32_t> a, b;
  int32_t fractionalSeen = 0;
  pos = -1;
  for (int e = zorvan::GUBnextVar(gub, f, &pos); e >= 0; e = zorvan::GUBnextVar(gub, f, &pos)) {
    if (!counted(node, f, e)) continue;
    const bool fractional = isFractional(ctx, x[e]);
    if (fractional && fractionalSeen < 2) {
      (fractionalSeen == 0 ? a : b).push_back(e);
      ++fractionalSeen;
    } else {
      (b.size() < a.size() ? b : a).push_back(e);
    }
  }
  const int32_t con = gub->pCon[static_cast<size_t>(f)];
  const auto na = static_cast<int32_t>(a.size()), nb = static_cast<int32_t>(b.size());
  MINLPnode *zeroB = NODEnewChild(solver, node, 2);
  NODEsetGubBranch(zeroB, ctx, f, con, nb, b.data(), na, a.data());
  TREEpushActive(zeroB, solver->pTree);
  MINLPnode *zeroA = NODEnewChild(solver, node, 1);
  NODEsetGubBranch(zeroA, ctx, f, con, na, a.data(), nb, b.data());
  TREEpushActive(zeroA, solver->pTree);
  NODEdumpChildren(solver, node, "Added two new child nodes using GUB rule.\n");
  return 1;
}
