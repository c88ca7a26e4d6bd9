/*
 * Sorts variables and constraints into classes by which of their bounds are finite, and counts
 * them. countModelKinds does the pass over the model, splitting constraints further by structure
 * kind, and storeKindCounts turns its result into the totals of ProblemClassCounts. Integer and
 * binary variables are counted separately by countIntegerVars, because they depend on the type
 * array and not on bounds.
 */
#include "output/model_kinds.h"

#include <cfloat>

#include "linalg/tolerance.h"

namespace {

// Twice the double-precision epsilon of 2^-52, so bounds count as equal when they differ by no
// more than rounding.
constexpr double kEqualBoundsTol = 0x1p-51;

enum BoundClass { BOUNDS_NONE, BOUNDS_LOWER, BOUNDS_UPPER, BOUNDS_RANGE, BOUNDS_EQUAL };

BoundClass classifyBounds(double bndrange, const double *lo, const double *up, int32_t i) {
  const double l = lo != nullptr ? lo[i] : -DBL_MAX;
  const double u = up != nullptr ? up[i] : DBL_MAX;
  // The comparison is strict: with bndrange 1e20, a lower bound of exactly -1e20 counts as absent.
  const bool hasLo = l > -bndrange;
  const bool hasUp = u < bndrange;
  if (hasLo && hasUp) return relativeEqual(l, u, kEqualBoundsTol) != 0 ? BOUNDS_EQUAL : BOUNDS_RANGE;
  if (hasLo) return BOUNDS_LOWER;
  return hasUp ? BOUNDS_UPPER : BOUNDS_NONE;
}

}  // namespace

ConStructureKind conStructureKind(int32_t type) {
  if (type == 1 || type == -1) return CON_LINEAR;
  return type == 2 ? CON_QUADRATIC : CON_GENERAL;
}

ModelKindCounts countModelKinds(double bndrange, int32_t n, const double *xLo, const double *xUp,
                                int32_t m, const double *cLo, const double *cUp,
                                const int32_t *cType) {
  ModelKindCounts k{};
  for (int32_t j = 0; j < n; ++j) {
    switch (classifyBounds(bndrange, xLo, xUp, j)) {
      case BOUNDS_NONE: ++k.free; break;
      case BOUNDS_LOWER: ++k.boundedBelow; break;
      case BOUNDS_UPPER: ++k.boundedAbove; break;
      case BOUNDS_RANGE: ++k.boundedBoth; break;
      case BOUNDS_EQUAL: ++k.fixed; break;
    }
  }
  for (int32_t i = 0; i < m; ++i) {
    const int kind = conStructureKind(cType != nullptr ? cType[i] : -1);
    switch (classifyBounds(bndrange, cLo, cUp, i)) {
      case BOUNDS_EQUAL: ++k.equalities[kind]; break;
      case BOUNDS_RANGE:
        // A range is also an inequality, so linear rows [1, 1], [0, 5] and (-inf, 3] give 1
        // equality, 2 inequalities and 1 two-sided.
        ++k.twoSided[kind];
        ++k.inequalities[kind];
        break;
      // Takes rows with one finite bound and also rows with none.
      default: ++k.inequalities[kind]; break;
    }
  }
  return k;
}

void storeKindCounts(const ModelKindCounts &k, ProblemClassCounts *out) {
  out->nBoundedBelow = k.boundedBelow;
  out->nBoundedAbove = k.boundedAbove;
  out->nBoundedBoth = k.boundedBoth;
  out->nFixed = k.fixed;
  out->nFree = k.free;
  out->nLinEq = k.equalities[CON_LINEAR];
  out->nLinIneq = k.inequalities[CON_LINEAR];
  out->nQuadEq = k.equalities[CON_QUADRATIC];
  out->nQuadIneq = k.inequalities[CON_QUADRATIC];
  out->nGenEq = k.equalities[CON_GENERAL];
  out->nGenIneq = k.inequalities[CON_GENERAL];
  // The sums from here on read fields stored above, so the order of these assignments matters.
  out->nNonlinEq = out->nQuadEq + out->nGenEq;
  out->nNonlinIneq = out->nQuadIneq + out->nGenIneq;
  out->nEq = out->nLinEq + out->nNonlinEq;
  out->nNonlinRanged = k.twoSided[CON_QUADRATIC] + k.twoSided[CON_GENERAL];
  out->nRanged = k.twoSided[CON_LINEAR] + out->nNonlinRanged;
}

void countIntegerVars(int32_t n, const int32_t *xType, const int32_t *removed, int32_t *nInteger,
                      int32_t *nBinary) {
  *nInteger = 0;
  *nBinary = 0;
  if (xType == nullptr) return;
  for (int32_t j = 0; j < n; ++j) {
    if (removed != nullptr && removed[j] != 0) continue;
    if (xType[j] == 1) ++*nInteger;
    if (xType[j] == 2) ++*nBinary;
  }
}
