// The branching variable of the pseudo-cost rules: among the free integer
// variables whose relaxation value is fractional, the one of the largest
// pseudo-cost score; -1 when there is none.
#include <cmath>

#include "linalg/tolerance.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/driver/variable_type.h"

namespace {
constexpr double kNoScore = -1.0;
}  // namespace

bool PSEUDOisCandidate(const ZV_context *ctx, const MINLPnode *node, int32_t j, double value) {
  if (ctx->app_xType == nullptr || !zorvan::is_integer_type(ctx->app_xType[j])) return false;
  if (NODEisVarFixed(node, j) != 0) return false;
  int32_t rounded = 0;
  return isIntegral(value, kPseudoIntegralTol, &rounded) == 0;
}

int32_t PSEUDObestCandidate(const MINLPpseudo *pseudo, const MINLPnode *node, const double x[]) {
  const ZV_context *ctx = pseudo->pCtx;
  int32_t best = -1;
  double bestScore = kNoScore;
  for (int32_t j = 0; j < pseudo->nNumVars; ++j) {
    if (!PSEUDOisCandidate(ctx, node, j, x[j])) continue;
    const double score = PSEUDOscore(pseudo, j, std::ceil(x[j]) - x[j], x[j] - std::floor(x[j]));
    if (score > bestScore) {
      best = j;
      bestScore = score;
    }
  }
  return best;
}
