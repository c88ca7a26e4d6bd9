// What a solved, fractional node branches on, in this order: a GUB row
// (mip_gub_branch), the fractional variable with the largest user priority,
// under mip_branchrule 4 the integer value nearest the reference solutions
// (binaries first) with a three-way split, else the most fractional
// variable; the pseudo-cost rules 2 and 3 take the largest pseudo-cost score
// first. No candidate: no children.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "linalg/tolerance.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/driver/variable_type.h"
#include "zorvan.h"

namespace {

int32_t typeOf(const ZV_context *ctx, int32_t j) {
  return ctx->app_xType != nullptr ? ctx->app_xType[j] : ZVL_VARTYPE_CONTINUOUS;
}

// Integer and binary variables that no single decision fixes in the node.
bool isFreeInteger(const MINLPsolver *solver, const MINLPnode *node, int32_t j) {
  return zorvan::is_integer_type(typeOf(solver->pCtx, j)) && NODEisVarFixed(node, j) == 0;
}

// The fractional free variable with the largest positive priority, first
// index on ties; -1 when none.
int32_t priorityCandidate(const MINLPsolver *solver, const double x[], const MINLPnode *node) {
  const ZV_context *ctx = solver->pCtx;
  if (ctx->mipPrioritiesSet == 0 || ctx->app_xPriorities == nullptr) return -1;
  int32_t best = -1, rounded = 0;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    const int32_t priority = ctx->app_xPriorities[j];
    if (priority <= 0 || !isFreeInteger(solver, node, j)) continue;
    if (isIntegral(x[j], ctx->options.mip_integer_tol, &rounded) != 0) continue;
    if (best < 0 || priority > ctx->app_xPriorities[best]) best = j;
  }
  return best;
}

// The candidate values of j under rule 4 within [L, U] and +-bndrange.
std::vector<double> guidedValues(const MINLPsolver *solver, int32_t j, double L, double U) {
  std::vector<double> values;
  if (U - L > kBranchMaxListedRange) {
    for (int32_t k = 0; k < solver->nNumRefSols && solver->pRefSols != nullptr; ++k) {
      values.push_back(std::ceil(solver->pRefSols[k][j] - kBranchBoundMargin));
      values.push_back(std::floor(solver->pRefSols[k][j] + kBranchBoundMargin));
    }
    values.push_back(L);
    values.push_back(U);
  } else {
    // Counted, not stepped: at a large magnitude L + 1 may equal L.
    for (int32_t k = 0; k <= static_cast<int32_t>(U - L); ++k) values.push_back(L + k);
  }
  const double range = solver->pCtx->options.bndrange;
  values.erase(std::remove_if(values.begin(), values.end(),
                              [&](double v) { return v == 0.0 || v < L || v > U || std::fabs(v) > range; }),
               values.end());
  return values;
}

// Rule 4: the (variable, value) nearest the reference solutions, binaries
// before general integers; false when nothing qualifies.
bool guidedCandidate(const MINLPsolver *solver, const MINLPnode *node, int32_t *var, double *value) {
  const ZV_context *ctx = solver->pCtx;
  int32_t best = -1;
  double bestDistance = DBL_MAX;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (!isFreeInteger(solver, node, j)) continue;
    const double L = std::ceil(NODEgetVarLoBnd(node, solver->pXLoBnds, j) - kBranchBoundMargin);
    const double U = std::floor(NODEgetVarUpBnd(node, solver->pXUpBnds, j) + kBranchBoundMargin);
    if (!(L <= U)) continue;
    for (double v : guidedValues(solver, j, L, U)) {
      const double distance = MINLPrefDistance(solver, j, v);
      const int32_t type = typeOf(ctx, j);
      const int32_t bestType = best >= 0 ? typeOf(ctx, best) : type;
      const bool take = best < 0 || (bestType == ZVL_VARTYPE_INTEGER && type == ZVL_VARTYPE_BINARY) ||
                        (bestType == type && distance < bestDistance);
      if (!take) continue;
      best = j;
      bestDistance = distance;
      *value = v;
    }
  }
  *var = best;
  return best >= 0;
}

// The free integer variable farthest from an integer, first on ties; -1
// without one.
int32_t mostFractional(const MINLPsolver *solver, const double x[], const MINLPnode *node) {
  int32_t best = -1;
  double bestFraction = -1.0;
  for (int32_t j = 0; j < solver->pCtx->app_n; ++j) {
    if (!isFreeInteger(solver, node, j)) continue;
    const double fraction = std::min(std::ceil(x[j]) - x[j], x[j] - std::floor(x[j]));
    if (fraction > bestFraction) {
      best = j;
      bestFraction = fraction;
    }
  }
  return best;
}

}  // namespace

int32_t NODEbranch(MINLPsolver *solver, const double x[], MINLPnode *node) {
  if (NODEbranchOnGub(solver, x, node) == 1) return 0;
  const int32_t prioritised = priorityCandidate(solver, x, node);
  if (prioritised >= 0) {
    NODEbranchOnVariable(solver, prioritised, node, x[prioritised]);
    return 0;
  }
  if (solver->pCtx->options.mip_branchrule == ZV_MIP_BRANCH_LESSFRAC) {
    int32_t j = -1;
    double v = 0.0;
    if (guidedCandidate(solver, node, &j, &v)) NODEbranchOnVariable(solver, j, node, v);
    return 0;
  }
  const int32_t rule = solver->pCtx->options.mip_branchrule;
  if ((rule == ZV_MIP_BRANCH_PSEUDOCOST || rule == ZV_MIP_BRANCH_STRONG) && solver->pPseudo != nullptr) {
    const int32_t scored = PSEUDObestCandidate(solver->pPseudo, node, x);
    if (scored >= 0) {
      NODEbranchOnVariable(solver, scored, node, x[scored]);
      return 0;
    }
  }
  const int32_t j = mostFractional(solver, x, node);
  if (j >= 0) NODEbranchOnVariable(solver, j, node, x[j]);
  return 0;
}
