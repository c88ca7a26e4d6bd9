// Classification of the quadratic terms for the start-point model of a
// non-convex quadratic model: which parts are convex, which squares stay as
// they are, which products are lifted and how they are tied, and the scales
// the ties use. Per-term arrays are indexed by store position.
#pragma once

#include <cstdint>

#include "auglag/ncvx_terms.h"

// The largest magnitude among the objective's stored quadratic and linear
// coefficients; 1 when the objective has neither.
double ncvxObjScale(const NcvxModel &v);
// Sum over the variables of max(|l_j|, |u_j|)^2 when every bound is finite,
// bndrange as soon as one is infinite, 0 without variables.
double ncvxBoundSize(const NcvxModel &v);

// detectConvexity on the valid terms begin .. end - 1 (concave when negate
// is 1): 1 convex, 0 not. mark and unused are n-int work arrays.
int ncvxPartConvexity(const NcvxModel &v, int64_t begin, int64_t end, int negate, int32_t *mark, int32_t *unused);
// The objective's convexity in its sense: the context's cached value when it
// is known, else the test of a quadratic objective with terms, else 0.
int ncvxObjectiveConvexity(const NcvxModel &v, int32_t *mark, int32_t *unused);
// Every flag that is -1 becomes 0, or, for a quadratic constraint that is not
// an equality and has terms, its convexity (concavity when its lower bound
// is finite). Returns the number of flags that are 1.
int32_t ncvxConstraintConvexity(const NcvxModel &v, int32_t *flags, int32_t *mark, int32_t *unused);

// flags[k] 1 for an objective term whose envelope side (by the sign of its
// coefficient in the objective's sense) has no pair of finite bounds.
// Returns the number flagged.
int64_t ncvxMarkUnboundedObjTerms(const NcvxModel &v, int32_t *flags);
// kept[k] 1 for a diagonal term that is convex where it stands: in an
// objective that is neither convex nor convexified, or in a constraint that
// is neither (NULL arrays count as all 0). Returns the number kept.
int64_t ncvxMarkConvexDiagonals(const NcvxModel &v, int32_t *kept, int objConvex, const int32_t *conConvex,
                                int objConvexified, const int32_t *conConvexified);

// Turn envelope marks into penalty marks: every objective or constraint
// term, or only the terms with an infinite bound among their variables.
// Each returns the number of marks changed.
int64_t ncvxPenalizeObjTerms(const NcvxModel &v, int32_t *marks);
int64_t ncvxPenalizeConTerms(const NcvxModel &v, int32_t *marks);
int64_t ncvxPenalizeUnboundedObjTerms(const NcvxModel &v, int32_t *marks);
int64_t ncvxPenalizeUnboundedConTerms(const NcvxModel &v, int32_t *marks);

// The number of envelope rows the products with mark 1 need.
int64_t ncvxCountEnvelopeRows(const NcvxModel &v, const int32_t *marks);

// The kept diagonal terms into clone at half their stored coefficient.
void ncvxAddConvexDiagonals(const NcvxModel &v, NcvxBuilder &clone, const int32_t *kept);
