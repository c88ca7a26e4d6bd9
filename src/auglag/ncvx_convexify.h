// Convexification of a quadratic part of the start-point model by an
// eigen-decomposition of its matrix: the positive part stays as quadratic
// terms, every direction v of negative curvature lambda becomes a new
// variable t with the cone row (v'x)^2 <= t and the term lambda t.
#pragma once

#include <cstdint>

#include "auglag/ncvx_terms.h"

// Quadratic terms of a part beyond this count are lifted instead.
constexpr int64_t kNcvxConvexifyTermLimit = 5000;

// 1 when the objective was replaced in clone, else 0 (nothing added): needs
// the platform BLAS back end, a non-convex quadratic objective with 1 to
// termLimit terms and a successful decomposition. *nVars and *nCons, the
// clone's counts, grow by the cones added.
int ncvxConvexifyObjective(const NcvxModel &v, NcvxBuilder &clone, int objConvex, int64_t termLimit, int32_t *nVars,
                           int32_t *nCons, double boundSize, double objScale);
// The same for constraint i (called for a non-convex quadratic inequality
// with 1 to 5000 terms).
int ncvxConvexifyConstraint(const NcvxModel &v, NcvxBuilder &clone, int32_t i, int32_t *nVars, int32_t *nCons,
                            double boundSize, double objScale);

// The q cones of the negative eigenvalues among the k of eigenvalues
// (ascending, eigenvectors column-major k by k over the variables S): one t
// and one row each, from firstVar and firstCon on; target is a constraint
// index or negative for the objective.
void ncvxAddCurvatureCones(const NcvxModel &v, NcvxBuilder &clone, int32_t q, int32_t k, const int32_t *S,
                           int32_t firstVar, int32_t firstCon, double boundSize, double objScale,
                           const double *eigenvalues, const double *eigenvectors, double sigma, int32_t target);
