// The rounding rule of the integer-feasibility search: integer and binary
// variables to the nearer integer (ties down), clipped into the model
// bounds; continuous variables keep their values.
#include <algorithm>
#include <vector>

#include "minlp/classic/heur_steps.h"
#include "minlp/classic/solver_services.h"

void HEURroundNearest(const ZV_context *ctx, const double x[], double out[]) {
  const int32_t n = std::max(ctx->app_n, 0);
  std::vector<int32_t> ints(static_cast<size_t>(n));
  MINLProundIntegers(ctx, x, ints.data());
  for (int32_t j = 0; j < n; ++j) {
    if (!HEURisIntegerType(ctx, j)) {
      out[j] = x[j];
      continue;
    }
    const double value = ints[j] != kMipNotIntegral ? ints[j] : HEURnearestInteger(x[j]);
    out[j] = HEURclipToModelBounds(ctx, j, value);
  }
}
