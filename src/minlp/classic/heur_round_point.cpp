// The rounded point of the rounding heuristic: each fractional integer
// variable is rounded up when raising it moves the constraints that sit at
// or near a bound away from it, down when lowering it does, else to the
// nearer integer; values close to an integer go to it. No outcome code.
#include <algorithm>
#include <cmath>
#include <vector>

#include "minlp/classic/heur_steps.h"
#include "minlp/classic/solver_services.h"

namespace {

constexpr double kNearBoundFraction = 0.01;  // a row within 1% of a bound counts as at it
constexpr double kNearIntegerGap = 0.01;     // a value this close to an integer goes to it

// Direction scores s_j: positive when raising x_j moves the rows near a
// bound away from it.
std::vector<double> directionScores(const ZV_context *ctx, const double c[], const double jac[]) {
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  const int64_t nnz = std::max<int64_t>(ctx->app_nnzJ, 0);
  const double range = ctx->options.bndrange;
  std::vector<double> norm(static_cast<size_t>(m), 0.0), score(static_cast<size_t>(n), 0.0);
  for (int64_t k = 0; k < nnz; ++k) norm[ctx->app_jacIndexCons[k]] += jac[k] * jac[k];
  for (double &v : norm) v = std::sqrt(v);
  for (int64_t k = 0; k < nnz; ++k) {
    const int32_t i = ctx->app_jacIndexCons[k], j = ctx->app_jacIndexVars[k];
    const double lo = ctx->app_cLoBnds[i], up = ctx->app_cUpBnds[i];
    const double weight = norm[i] != 0.0 ? jac[k] / norm[i] : jac[k];
    if (lo > -range && c[i] - lo <= kNearBoundFraction * std::max(1.0, std::fabs(lo))) score[j] += weight;
    if (up < range && up - c[i] <= kNearBoundFraction * std::max(1.0, std::fabs(up))) score[j] -= weight;
  }
  return score;
}

double roundedValue(double v, double score) {
  const double down = std::floor(v), up = std::ceil(v);
  if (std::min(v - down, up - v) < kNearIntegerGap || score == 0.0) return HEURnearestInteger(v);
  return score > 0.0 ? up : down;
}

}  // namespace

void HEURroundPoint(MINLPround *round, const double c[], const double jac[], double x[]) {
  const ZV_context *ctx = round->pCtx;
  const int32_t n = std::max(ctx->app_n, 0);
  std::vector<int32_t> ints(static_cast<size_t>(n));
  MINLProundIntegers(ctx, round->pSavedX, ints.data());
  const std::vector<double> score = directionScores(ctx, c, jac);
  std::copy(round->pSavedX, round->pSavedX + n, x);
  for (int32_t j = 0; j < n; ++j) {
    if (!HEURisIntegerType(ctx, j)) continue;
    const double value = ints[j] != kMipNotIntegral ? ints[j] : roundedValue(x[j], score[j]);
    x[j] = HEURclipToModelBounds(ctx, j, value);
  }
}
