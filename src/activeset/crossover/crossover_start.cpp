// The start of a crossover run: a row or bound joins the first working set
// when it is within kOnBoundTol of its bound or its multiplier is above
// kKeepMultiplier (a row without Jacobian entries always joins), until n
// entries are in. The first LP radius keeps everything left out of the
// working set out of reach of the first LP box. The set-up ends the
// crossover at once when the set cannot be used and one iteration is all
// the crossover may take.
#include "activeset/crossover/crossover_start.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "activeset/active_set_state.h"
#include "linalg/work_array.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "presolve/presolve_data.h"
#include "solve/array_utils.h"
#include "solve/iterates.h"

namespace {

constexpr double kOnBoundTol = 1e-4;
constexpr double kKeepMultiplier = 0.001;
constexpr double kRadiusFraction = 0.9;
constexpr double kMinRadius = 1e-10;
constexpr double kMaxRadius = 1e12;
constexpr double kStepNormGrowth = 1.2;
constexpr double kSubSearchMinRadius = 1e-5;
constexpr double kLpRadiusFactor = 0.8;
constexpr int32_t kFixedMark = -2;
constexpr int32_t kMinItersToRetry = 2;

// Sum of the absolute Jacobian entries of each one-sided row.
void rowNorms(ZV_context *zc, const OneSidedRowForm &r, double *norms) {
  accumulateAbsEntries(zc, r.nRows, r.rowJacNnz, r.rowJacValues, r.rowJacRow, norms);
}

bool staysOut(double norm, double distance, double multiplier) {
  return norm > 0.0 && distance > kOnBoundTol && std::fabs(multiplier) <= kKeepMultiplier;
}

// The bound mark of variable j: 0 out, else -1, 1 or the fixed mark.
int32_t boundMark(int32_t kind, double toLower, double toUpper, double multiplier) {
  const bool keep = std::fabs(multiplier) > kKeepMultiplier;
  switch (kind) {
    case BOUND_EQUAL: return kFixedMark;
    case BOUND_LOWER: return toLower <= kOnBoundTol || keep ? -1 : 0;
    case BOUND_UPPER: return toUpper <= kOnBoundTol || keep ? 1 : 0;
    case BOUND_RANGE:
      if (std::min(toLower, toUpper) > kOnBoundTol && !keep) return 0;
      return toLower <= toUpper ? -1 : 1;
    default: return 0;
  }
}

// Distance of a variable to the bounds its kind has; 0 adds nothing.
double boundDistance(int32_t kind, double toLower, double toUpper) {
  switch (kind) {
    case BOUND_LOWER: return toLower;
    case BOUND_UPPER: return toUpper;
    case BOUND_RANGE: return std::min(toLower, toUpper);
    default: return DBL_MAX;
  }
}

}  // namespace

void crossoverActiveSet(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n, m = zc->pre_m;
  const double *v = as->rowValues, *x = as->x, *lambda = zc->pre_l;
  const WorkArray<double> norms(zc, r.nRows);
  rowNorms(zc, r, norms.data());
  as->nActive = as->nActiveEq = as->nActiveIneq = as->nActiveBounds = 0;
  std::fill(as->wsRow, as->wsRow + r.nRows, 0);
  std::fill(as->wsVar, as->wsVar + n, 0);
  for (int32_t i = 0; i < r.nEq && as->nActive < n; ++i) {
    as->wsRow[i] = ++as->nActiveEq;
    ++as->nActive;
  }
  for (int32_t k = 0; k < m && as->nActive < n; ++k) {
    // Equality rows are placed already.
    const int32_t type = zc->conType[k];
    if (type < BOUND_LOWER || type > BOUND_RANGE) continue;
    int32_t row = r.conToRow[k] - 1;
    // Of a ranged constraint's two rows only the nearer one is tried.
    if (type == BOUND_RANGE && v[row + 1] < v[row]) ++row;
    if (staysOut(norms[row], v[row], lambda[k])) continue;
    as->wsRow[row] = as->nActiveEq + as->nActiveIneq + 1;
    ++as->nActiveIneq;
    ++as->nActive;
  }
  for (int32_t j = 0; j < n && as->nActive < n; ++j) {
    const double toLower = x[j] - zc->pre_xLoBnds[j], toUpper = zc->pre_xUpBnds[j] - x[j];
    const int32_t mark = boundMark(zc->pre_xBoundKind[j], toLower, toUpper, lambda[m + j]);
    as->wsVar[j] = mark;
    if (mark == 0) continue;
    ++as->nActiveBounds;
    ++as->nActive;
  }
}

double crossoverInitialRadius(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n;
  const WorkArray<double> norms(zc, r.nRows);
  rowNorms(zc, r, norms.data());
  double radius = DBL_MAX;
  for (int32_t i = 0; i < r.nRows; ++i) {
    // A row without entries is out of any LP box's reach.
    if (as->wsRow[i] != 0 || norms[i] <= 0.0) continue;
    radius = std::min(radius, kRadiusFraction * as->rowValues[i] / norms[i]);
  }
  for (int32_t j = 0; j < n; ++j) {
    if (as->wsVar[j] != 0) continue;
    const double toLower = as->x[j] - zc->pre_xLoBnds[j], toUpper = zc->pre_xUpBnds[j] - as->x[j];
    const double d = boundDistance(zc->pre_xBoundKind[j], toLower, toUpper);
    if (d < DBL_MAX) radius = std::min(radius, kRadiusFraction * d);
  }
  return std::max(kStepNormGrowth * as->stepNorm, std::max(kMinRadius, std::min(radius, kMaxRadius)));
}

bool startCrossoverRun(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const int32_t n = zc->pre_n;
  // The step norm is a per-solve value, and a crossover is the first run of
  // the method in its solve.
  as->stepNorm = 0.0;
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError,
              zc->absOptError, zc->app_f);
  crossoverActiveSet(zc);
  const double radius = crossoverInitialRadius(zc);
  if (mixedIntegerSubcontext(zc)) {
    as->skipLp = 0;
    as->lpRadius = std::max(radius, kSubSearchMinRadius);
  } else {
    as->lpRadius = radius;
    as->skipLp = as->nActive > n ? 0 : 1;
    if (as->nActive > n && zc->options.bar_maxcrossit < kMinItersToRetry) {
      zc->solveState = SOLVE_STATE_DONE;
      zc->returnCode = zc->crossoverStartRC;
      as->crossoverFailed = 1;
      if (zc->options.outlev > 1) logMessage(zc, "Crossover mode unable to improve solution\n");
    }
  }
  as->trustRadius = std::sqrt(static_cast<double>(n)) * as->lpRadius / kLpRadiusFactor;
  return zc->solveState != SOLVE_STATE_DONE;
}
