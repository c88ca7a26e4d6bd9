// The store of derived cuts in a relaxation's context and the steps every
// derivation shares: integrality of the presolved variables, the clean-up of
// tiny coefficients, the map to the application variables, and the move of
// the stored cuts that the acceptance tests keep into a pool.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "cuts/family_stats.h"
#include "cuts/gomory_cuts.h"
#include "cuts/row_helpers.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

constexpr double kTinyCoefficient = 1e-8;    // coefficients below this are cleared
constexpr double kMaxCoefficientRatio = 1e6;  // largest over smallest magnitude of a kept cut
constexpr double kMaxDensity = 0.35;          // share of nonzeros of a kept cut
constexpr int32_t kDenseCutMinVariables = 10; // the density test applies from this many variables
constexpr int32_t kStoredCutLevel = 3;         // acceptance level of the stored cuts

bool savedIntegerType(int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

}  // namespace

void CUTSpresolvedIntegrality(const ZV_context *ctx, int32_t types[]) {
  std::fill(types, types + ctx->pre_n, 0);
  const int32_t *source = ctx->app_xTypeSaved != nullptr ? ctx->app_xTypeSaved : ctx->app_xType;
  if (source == nullptr) return;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    const int32_t k = ctx->app_xPresolveMap != nullptr ? ctx->app_xPresolveMap[j] : j;
    if (k >= 0 && k < ctx->pre_n && savedIntegerType(source[j])) types[k] = 1;
  }
}

bool CUTSscalingActive(const ZV_context *ctx) {
  if (ctx->options.scale == ZV_SCALE_NEVER) return false;
  if (ctx->scaleFactors != nullptr && (ctx->transformState & TRANSFORM_FACTORS) != 0) {
    for (int32_t i = 0; i < ctx->pre_m; ++i) {
      if (ctx->scaleFactors[i] != 1.0) return true;
    }
  }
  for (int32_t j = 0; j < ctx->pre_n; ++j) {
    if (ctx->pre_varScaleFactors != nullptr && ctx->pre_varScaleFactors[j] != 1.0) return true;
    if (ctx->pre_varScaleShifts != nullptr && ctx->pre_varScaleShifts[j] != 0.0) return true;
  }
  return false;
}

int CUTSclearTinyCoefficients(ZV_context *ctx, double cut[], double *rhs) {
  const double range = ctx->options.bndrange;
  for (int32_t j = 0; j < ctx->pre_n; ++j) {
    const double c = cut[j];
    if (!(std::fabs(c) > kCutsZero && std::fabs(c) < kTinyCoefficient)) continue;
    // c x >= c l (c > 0) or c u (c < 0), so the rest of the row stays below rhs - c l (c u).
    const double bound = c > 0.0 ? ctx->pre_xLoBnds[j] : ctx->pre_xUpBnds[j];
    if (!(std::fabs(bound) < range)) return 1;
    *rhs -= c * bound;
    cut[j] = 0.0;
  }
  return 0;
}

void CUTStoApplicationSpace(const ZV_context *ctx, const double cut[], double row[]) {
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    const int32_t k = ctx->app_xPresolveMap != nullptr ? ctx->app_xPresolveMap[j] : j;
    row[j] = k >= 0 && k < ctx->pre_n ? cut[k] : 0.0;
  }
}

void CUTSallocStoredCuts(ZV_context *ctx, double **rows, double **rhs, int32_t *numCuts, int32_t count) {
  freeDoubles(rows);
  freeDoubles(rhs);
  *numCuts = 0;
  allocDoubles(ctx, rows, static_cast<uint64_t>(std::max(count, 1)) * static_cast<uint64_t>(std::max(ctx->app_n, 1)));
  allocDoubles(ctx, rhs, static_cast<uint64_t>(std::max(count, 1)));
}

void CUTSstoreCut(ZV_context *ctx, const double cut[], double rhs, double *rows, double *rhsArray,
                  int32_t *numCuts) {
  CUTStoApplicationSpace(ctx, cut, rows + int64_t{*numCuts} * ctx->app_n);
  rhsArray[*numCuts] = rhs;
  ++*numCuts;
}

int CUTSacceptStoredCut(int32_t n, const double row[], const double x[], int32_t *nz, int32_t level, double rhs,
                        double tol) {
  int32_t count = 0;
  double activity = 0.0, largest = 0.0, smallest = DBL_MAX;
  for (int32_t j = 0; j < n; ++j) {
    const double a = std::fabs(row[j]);
    if (!(a > kCutsZero)) continue;
    ++count;
    activity += row[j] * x[j];
    largest = std::max(largest, a);
    smallest = std::min(smallest, a);
  }
  *nz = count;
  if (level >= 1 && !(activity - rhs > tol * std::max(1.0, std::fabs(rhs)))) return 0;
  if (level >= 2 && count > 0 && !(largest < kMaxCoefficientRatio * smallest)) return 0;
  if (level >= 3 && n >= kDenseCutMinVariables && count > kMaxDensity * n) return 0;
  return 1;
}

int32_t CUTSmoveStoredCuts(ZV_context *ctx, ZV_context *sub, CUTSpool *pool, int32_t family, const double *rows,
                           const double *rhs, int32_t numCuts) {
  const int32_t n = sub->app_n;
  Scratch<int32_t> cols(sub, n);
  Scratch<double> coefs(sub, n);
  int32_t taken = 0;
  for (int32_t k = 0; k < numCuts; ++k) {
    const double *row = rows + int64_t{k} * n;
    int32_t nz = 0;
    if (CUTSacceptStoredCut(n, row, sub->app_x, &nz, kStoredCutLevel, rhs[k], sub->resolvedFeastolAbs) == 0) continue;
    int32_t next = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (!(std::fabs(row[j]) > kCutsZero)) continue;
      cols[next] = j;
      coefs[next] = row[j];
      ++next;
    }
    int32_t id = 0;
    poolAddCut(pool, &id);
    poolSetCutScope(pool, id, CUTS_SCOPE_GLOBAL);
    poolSetCutFamily(pool, id, family);
    poolSetCutRow(pool, next, id, cols.get(), coefs.get(), -DBL_MAX, rhs[k]);
    ++taken;
  }
  if (CUTSfamilyStats *stats = CUTSfamilyStatsOf(ctx, family)) CUTSstatsCountCall(stats, taken);
  return taken;
}

void CUTSaddStoredGomory(ZV_context *ctx, ZV_context *sub, CUTSpool *pool) {
  CUTSmoveStoredCuts(ctx, sub, pool, CUTS_FAMILY_GOMORY, sub->gomoryRows, sub->gomoryRhs, sub->numGomoryCuts);
  sub->gomoryDone = 1;
}
