// The first pseudo-costs of a solve, from the objective gradient at the
// root: every integer or binary variable starts at |df/dx_j| both ways,
// continuous variables at -1 (no estimate).
#include <cmath>

#include "minlp/classic/pseudo_costs.h"
#include "minlp/driver/variable_type.h"

namespace {
constexpr double kNoEstimate = -1.0;
}  // namespace

void PSEUDOinitFromGradient(const double objGrad[], MINLPpseudo *pseudo) {
  const ZV_context *ctx = pseudo->pCtx;
  for (int32_t j = 0; j < pseudo->nNumVars; ++j) {
    const bool integer = ctx->app_xType != nullptr && zorvan::is_integer_type(ctx->app_xType[j]);
    const double value = integer ? std::fabs(objGrad[j]) : kNoEstimate;
    pseudo->pDownValue[j] = value;
    pseudo->pUpValue[j] = value;
  }
}
