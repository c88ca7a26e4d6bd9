/*
 * Tests the bounds of a loaded problem and derives bound kinds and counts from them. Integer
 * bounds are repaired before the crossing tests, because rounding inwards can itself make a pair
 * cross. The kinds written by classifyBounds are what the ranged-constraint count takes as input.
 */
#include "context/older/bound_checks.h"

#include <cmath>

#include "output/message.h"

namespace {

constexpr double kIntegerBoundLimit = 1e9;

// The first item whose lower bound exceeds its upper bound: the four lines
// ("ERROR: Infeasible <noun> bound specified." ...) and `code`; else 0.
int reportFirstCrossed(ZV_context *zc, int count, const double *lo, const double *up, const char *noun,
                       const char *label, char symbol, int code) {
  for (int i = 0; i < count; ++i) {
    // Equal bounds pass. The negated test also lets a NaN through, since comparisons with it are
    // false.
    if (!(lo[i] > up[i])) continue;
    logMessage(zc, "ERROR: Infeasible %s bound specified.\n", noun);
    logMessage(zc, "       %s: %c[%d]\n", label, symbol, i);
    logMessage(zc, "       upper bound = %.17g is less than\n", up[i]);
    logMessage(zc, "       lower bound = %.17g\n", lo[i]);
    return code;
  }
  return 0;
}

void roundBound(ZV_context *zc, int j, double *bound, bool lower) {
  const double old = *bound;
  // Leaves integral values, NaN and anything beyond the limit, infinities included, unchanged.
  // Otherwise a lower bound of 2.3 becomes 3 and an upper bound of 2.7 becomes 2.
  if (!(old >= -kIntegerBoundLimit && old <= kIntegerBoundLimit) || old == std::floor(old)) return;
  *bound = lower ? std::ceil(old) : std::floor(old);
  logMessage(zc, "WARNING: Variable x[%d] %s bound is not an integer.\n", j, lower ? "lower" : "upper");
  logMessage(zc, "         Tightening from %.17g to %.17g\n", old, *bound);
}

bool isZeroOrOne(double v) { return v == 0.0 || v == 1.0; }

void fixIntegerVariables(ZV_context *zc) {
  int32_t *type = zc->app_xType;
  for (int j = 0; j < zc->app_n; ++j) {
    if (type[j] != 1 && type[j] != 2) continue;
    roundBound(zc, j, &zc->app_xLoBnds[j], true);
    roundBound(zc, j, &zc->app_xUpBnds[j], false);
  }
  // A second pass, so that types are judged on rounded bounds: an integer variable with [-0.5,
  // 1.4] becomes [0, 1] and then binary, without a type warning. A binary fixed at [1, 1] stays
  // binary, while one with [0, 5] becomes integer.
  for (int j = 0; j < zc->app_n; ++j) {
    const double lower = zc->app_xLoBnds[j];
    const double upper = zc->app_xUpBnds[j];
    if (type[j] == 2 && !(isZeroOrOne(lower) && isZeroOrOne(upper))) {
      logMessage(zc, "WARNING: Variable x[%d] passed with the wrong type.\n", j);
      logMessage(zc, "         Changing from ZVL_VARTYPE_BINARY to ZVL_VARTYPE_INTEGER\n");
      type[j] = 1;
    } else if (type[j] == 1 && lower == 0.0 && upper == 1.0) {
      type[j] = 2;
    }
  }
}

}  // namespace

int checkInfeasibleVarBounds(ZV_context *zc) {
  return reportFirstCrossed(zc, zc->app_n, zc->app_xLoBnds, zc->app_xUpBnds, "variable", "Variable", 'x', -205);
}

int checkInfeasibleBounds(ZV_context *zc, int mipForm) {
  // Must come first: integer bounds [0.2, 0.8] round to [1, 0], which the next test reports as
  // -205.
  if (mipForm != 0 && zc->app_xType != nullptr) fixIntegerVariables(zc);
  if (int rc = checkInfeasibleVarBounds(zc)) return rc;
  return reportFirstCrossed(zc, zc->app_m, zc->app_cLoBnds, zc->app_cUpBnds, "constraint", "Constraint", 'c', -204);
}

// The output order is cKinds, then xKinds, the reverse of the inputs; both have the same type, so
// a swap would compile.
void classifyBounds(ZV_context *zc, int n, int m, const double *xLo, const double *xUp, const double *cLo,
                    const double *cUp, int32_t *cKinds, int32_t *xKinds) {
  const double range = zc->options.bndrange;
  for (int j = 0; j < n; ++j) xKinds[j] = boundKindOf(xLo[j], xUp[j], range);
  for (int i = 0; i < m; ++i) cKinds[i] = boundKindOf(cLo[i], cUp[i], range);
}

void countRangedConsJacobian(ZV_context *, int m, const int32_t *cKinds, int64_t nnzJ, const int32_t *,
                             const int32_t *jacCons, int32_t *nRanged, int64_t *nnzRanged) {
  int32_t ranged = 0;
  for (int i = 0; i < m; ++i) ranged += cKinds[i] == BOUND_RANGE ? 1 : 0;
  int64_t entries = 0;
  // Entries are scanned only if some constraint is ranged. With constraint 0 the only ranged one
  // and jacCons {0, 0, 1}, the results are 1 and 2.
  if (ranged > 0) {
    for (int64_t k = 0; k < nnzJ; ++k) entries += cKinds[jacCons[k]] == BOUND_RANGE ? 1 : 0;
  }
  *nRanged = ranged;
  *nnzRanged = entries;
}

int countLinearCons(ZV_context *, int m, const int32_t *cType) {
  int count = 0;
  for (int i = 0; i < m; ++i) count += cType[i] == 1 ? 1 : 0;
  return count;
}
