// The node subproblems with integers fixed (NODEinitAppFixedInt), their
// slack-relaxed feasibility problem (NODEinitFeasFixedInt) and a strong-
// branching trial (NODEinitSBranch), all through the common skeleton.
// Outcomes: 1, -600 for a failed build, -503 passed on by the re-use path.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "context/clone.h"
#include "minlp/classic/build_skeleton.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/subproblem_builders.h"
#include "minlp/driver/variable_type.h"
#include "zorvan.h"

namespace {

const MINLPnode *storedSolutionNode(const MINLPnode *node) {
  return node != nullptr && node->nHaveRelaxSol == 1 && node->pRelaxX != nullptr ? node : nullptr;
}

// The node's stored relaxation point, else its parent's (multipliers zero),
// else the model's start with its multipliers unless the host gave none,
// else zeros. *stored names the node whose point was taken.
NodeStartPoint fixedStart(const ZV_context *ctx, const MINLPnode *node, const MINLPnode **stored) {
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  NodeStartPoint s{std::vector<double>(static_cast<size_t>(n), 0.0), std::vector<double>(static_cast<size_t>(m), 0.0),
                   std::vector<double>(static_cast<size_t>(n), 0.0)};
  *stored = storedSolutionNode(node);
  if (*stored == nullptr) *stored = storedSolutionNode(node->pParent);
  if (*stored != nullptr) {
    std::copy((*stored)->pRelaxX, (*stored)->pRelaxX + n, s.x.begin());
    return s;
  }
  if (ctx->primalInitMissing != 0) return s;
  if (ctx->app_x != nullptr) std::copy(ctx->app_x, ctx->app_x + n, s.x.begin());
  if (ctx->app_l != nullptr) {
    std::copy(ctx->app_l, ctx->app_l + m, s.conDual.begin());
    std::copy(ctx->app_l + m, ctx->app_l + m + n, s.varDual.begin());
  }
  return s;
}

// Copies of xLo, xUp with every integer variable fixed at intValues.
void fixedBounds(const ZV_context *ctx, const double xLo[], const double xUp[], const int32_t intValues[],
                 SkeletonBuild &build) {
  const int32_t n = std::max(ctx->app_n, 0);
  build.lo.assign(xLo, xLo + n);
  build.up.assign(xUp, xUp + n);
  for (int32_t j = 0; j < n && ctx->app_xType != nullptr; ++j) {
    if (!zorvan::is_integer_type(ctx->app_xType[j])) continue;
    build.lo[static_cast<size_t>(j)] = build.up[static_cast<size_t>(j)] = intValues[j];
  }
}

// One slack (+s for a lower-bound-only row, -s otherwise) or, for a ranged
// or equality row, the pair -s1 + s2; slacks numbered from n in row order.
void addSlacks(const ZV_context *ctx, SkeletonBuild &build) {
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  const double range = ctx->options.bndrange;
  auto slack = [&](int32_t row, double coef) {
    build.entryRow.push_back(row);
    build.entryCol.push_back(n + build.addedVars++);
    build.entryCoef.push_back(coef);
  };
  for (int32_t i = 0; i < m; ++i) {
    const bool hasLo = ctx->app_cLoBnds[i] > -range, hasUp = ctx->app_cUpBnds[i] < range;
    if (hasLo && hasUp) {
      slack(i, -1.0);
      slack(i, 1.0);
    } else {
      slack(i, hasLo ? 1.0 : -1.0);
    }
  }
  build.lo.resize(static_cast<size_t>(n + build.addedVars), 0.0);
  build.up.resize(static_cast<size_t>(n + build.addedVars), DBL_MAX);
}

// The objective of the feasibility problem: the sum of the slacks alone.
bool slackObjective(ZV_context *sub, int32_t n, int32_t slacks) {
  std::vector<int> vars(static_cast<size_t>(slacks));
  for (int32_t k = 0; k < slacks; ++k) vars[static_cast<size_t>(k)] = n + k;
  return NODEreplaceObjective(sub, vars, std::vector<double>(static_cast<size_t>(slacks), 1.0), 0.0);
}

}  // namespace

int32_t NODEinitAppFixedInt(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                            const int32_t intValues[], MINLPnode *node) {
  SkeletonBuild build;
  build.name = "NODEinitAppFixedInt";
  build.kind.fixedInt = 1;
  build.reuse = true;
  fixedBounds(ctx, xLo, xUp, intValues, build);
  const MINLPnode *stored = nullptr;
  build.start = fixedStart(ctx, node, &stored);
  build.basisNode = stored == node ? node : nullptr;
  return NODEbuildSkeleton(ctx, lincons, node, build);
}

int32_t NODEinitFeasFixedInt(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                             const int32_t intValues[], MINLPnode *node) {
  SkeletonBuild build;
  build.kind.nlpf = 1;
  build.kind.fixedInt = 1;
  fixedBounds(ctx, xLo, xUp, intValues, build);
  addSlacks(ctx, build);
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0), slacks = build.addedVars;
  if (ctx->primalInitMissing == 0 && ctx->app_x != nullptr) build.start.x.assign(ctx->app_x, ctx->app_x + n);
  if (ctx->app_l != nullptr) {
    build.start.conDual.assign(ctx->app_l, ctx->app_l + m);
    build.start.conDual.resize(static_cast<size_t>(m) + 1, 0.0);  // non-empty for m = 0 as well
    build.start.varDual.assign(static_cast<size_t>(n) + 1, 0.0);
  }
  build.objective = [n, slacks](ZV_context *sub) {
    sub->cloneKind = CLONE_NODE_SUBPROBLEM_C;
    return slackObjective(sub, n, slacks);
  };
  const int32_t rc = NODEbuildSkeleton(ctx, lincons, node, build);
  return rc == 1 ? 1 : kSubBuildFailed;
}

int32_t NODEinitSBranch(ZV_context *ctx, MINLPlincons *lincons, double xLo[], double xUp[], MINLPnode *node) {
  const int32_t n = std::max(ctx->app_n, 0);
  NODEapplyNodeBounds(node, n, xLo, xUp);
  SkeletonBuild build;
  build.name = "NODEinitSBranch";
  build.kind.sbranch = 1;
  build.reuse = true;
  build.boundGubZeroSides = true;
  build.lo.assign(xLo, xLo + n);
  build.up.assign(xUp, xUp + n);
  const MINLPnode *stored = nullptr;
  build.start = fixedStart(ctx, node, &stored);
  return NODEbuildSkeleton(ctx, lincons, node, build);
}
