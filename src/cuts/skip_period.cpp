// The skip period of the tree separators: nodes to skip before the next
// separation, few when the point lies close to the pool's cuts and many
// integer variables are fractional, at most kMaxSkipPeriod.
#include "cuts/skip_period.h"

#include <algorithm>
#include <cmath>

#include "cuts/family_stats.h"
#include "cuts/row_helpers.h"
#include "linalg/blas.h"

namespace {

constexpr int32_t kMaxSkipPeriod = 32;
constexpr double kSkipScale = 15.0;  // distance weight of the period's divisor
constexpr int32_t kSkipFactorAuto = -1;  // mip_skipfactor: the separators set their periods

bool isIntegerType(int32_t type) { return type == 1 || type == 2; }

// Integer and binary variables of ctx, and those of them whose value at x
// is farther than mip_integer_tol from an integer.
void countIntegers(const ZV_context *ctx, const double x[], int32_t *integers, int32_t *fractional) {
  *integers = 0;
  *fractional = 0;
  if (ctx->app_xType == nullptr) return;
  const double tol = ctx->options.mip_integer_tol;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (!isIntegerType(ctx->app_xType[j])) continue;
    ++*integers;
    const double v = x[j];
    if (!(std::min(v - std::floor(v), std::ceil(v) - v) <= tol)) ++*fractional;
  }
}

}  // namespace

double CUTSpoolMeanDistance(const CUTSpool *pool, const double x[]) {
  const int32_t count = poolGetNumCuts(pool);
  if (count == 0) return -1.0;
  double sum = 0.0;
  for (int32_t id = 0; id < count; ++id) {
    const int32_t nnz = poolGetCutNnz(pool, id);
    const int64_t start = nnz > 0 ? pool->rowStart[id] : 0;
    const double *coefs = pool->coef + start;
    const double activity = cutsActivity(nnz, pool->colIndex + start, coefs, x);
    const double norm = nnz > 0 ? blasDnrm2(pool->context, nnz, coefs, 1) : 0.0;
    sum += std::fabs(pool->up[id] - activity) / norm;
  }
  return sum / count;
}

int CUTScomputeSkipPeriod(ZV_context *ctx, const CUTSpool *pool, const double x[]) {
  const double mean = CUTSpoolMeanDistance(pool, x);
  int32_t integers = 0;
  int32_t fractional = 0;
  countIntegers(ctx, x, &integers, &fractional);
  if (mean <= 0.0 || integers < 1 || !std::isfinite(mean)) return kMaxSkipPeriod;
  const double quotient = fractional / (mean * kSkipScale * std::log10(static_cast<double>(integers)));
  if (!std::isfinite(quotient)) return kMaxSkipPeriod;
  return static_cast<int>(std::min(std::fabs(std::ceil(quotient)), static_cast<double>(kMaxSkipPeriod)));
}

void CUTSsetSkipPeriodAfterRun(ZV_context *ctx, CUTSfamilyStats *record, const CUTSpool *pool, const double x[],
                               bool added) {
  if (ctx->options.mip_skipfactor != kSkipFactorAuto) return;
  CUTSstatsSetSkipPeriod(record, added ? CUTScomputeSkipPeriod(ctx, pool, x) : kMaxSkipPeriod);
}
