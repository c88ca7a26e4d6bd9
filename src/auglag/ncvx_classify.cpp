// Classification of the quadratic terms of the start-point model: convexity
// of the parts, kept squares, envelope sides without finite bounds, penalty
// marks and the envelope row count. Outcomes are flags and counts only.
#include "auglag/ncvx_classify.h"

#include <algorithm>
#include <cmath>

#include "auglag/ncvx_lifting.h"
#include "context/linear_store.h"
#include "presolve/problem/convexity_check.h"
#include "zorvan.h"

namespace {

// Some variable of term k has an infinite bound.
bool unboundedTerm(const NcvxModel &v, int64_t k) {
  // One infinite bound on either variable is enough, even if the envelope side the term needs
  // could still be built from the others.
  const int32_t a = v.var1(k), b = v.var2(k);
  return !v.finiteLo(a) || !v.finiteLo(b) || !v.finiteUp(a) || !v.finiteUp(b);
}

// Only envelope marks change, so a term already penalised is not counted again by a later, wider
// pass over the same range.
int64_t penalize(const NcvxModel &v, int32_t *marks, int64_t begin, int64_t end, bool unboundedOnly) {
  int64_t changed = 0;
  for (int64_t k = begin; k < end; ++k) {
    if (marks[k] != kNcvxEnvelope || (unboundedOnly && !unboundedTerm(v, k))) continue;
    marks[k] = kNcvxPenaltyPair;
    ++changed;
  }
  return changed;
}

bool flagSet(const int32_t *flags, int32_t i) { return flags != nullptr && flags[i] == 1; }

}  // namespace

// The flag any separates an objective without terms, which gives 1, from one whose coefficients
// are all zero, which gives 0.
double ncvxObjScale(const NcvxModel &v) {
  double scale = 0.0;
  bool any = false;
  for (int64_t k = 0; k < v.objEnd(); ++k) {
    scale = std::max(scale, std::fabs(v.stored(k)));
    any = true;
  }
  if (v.lin != nullptr) {
    for (int64_t k = 0; k < v.lin->nObjTerms; ++k) {
      scale = std::max(scale, std::fabs(v.lin->objCoefs[k]));
      any = true;
    }
  }
  return any ? scale : 1.0;
}

// Bounds [-3, 2] and [0, 4] give 9 + 16 = 25. The first infinite bound discards the sum gathered
// so far.
double ncvxBoundSize(const NcvxModel &v) {
  double size = 0.0;
  for (int32_t j = 0; j < v.n; ++j) {
    if (!v.finiteLo(j) || !v.finiteUp(j)) return v.range;
    const double b = std::max(std::fabs(v.lo(j)), std::fabs(v.up(j)));
    size += b * b;
  }
  return size;
}

// An empty part counts as not convex, and so does every answer of detectConvexity other than 1.
int ncvxPartConvexity(const NcvxModel &v, int64_t begin, int64_t end, int negate, int32_t *mark, int32_t *unused) {
  const NcvxPartTerms part(v, begin, end, false);
  if (part.count == 0) return 0;
  const int convex = detectConvexity(v.zc, negate, v.n, part.count, part.coefs.data(), nullptr, part.vars1.data(),
                                     part.vars2.data(), mark, unused);
  return convex == 1 ? 1 : 0;
}

// A cached value other than -1 is final, and only 1 counts as convex. The test's own result is not
// written back to the cache, so the context stays as it was. Maximising asks for concavity
// instead.
int ncvxObjectiveConvexity(const NcvxModel &v, int32_t *mark, int32_t *unused) {
  if (v.zc->objConvexity != -1) return v.zc->objConvexity == 1 ? 1 : 0;
  if (v.zc->objType != kNcvxQuadraticKind || v.objEnd() == 0) return 0;
  return ncvxPartConvexity(v, 0, v.objEnd(), v.maximising() ? 1 : 0, mark, unused);
}

// Flags already at 0 or 1 are taken as they stand and only counted, so a caller can preset a row
// to keep it out of the test, and a second call repeats no test.
int32_t ncvxConstraintConvexity(const NcvxModel &v, int32_t *flags, int32_t *mark, int32_t *unused) {
  int32_t convex = 0;
  for (int32_t i = 0; i < v.m; ++i) {
    if (flags[i] == -1) {
      flags[i] = 0;
      if (v.quadraticInequality(i) && v.conEnd(i) > v.conBegin(i)) {
        // A row q(x) >= l describes a convex set when q is concave, hence the negated test for a
        // finite lower bound.
        flags[i] = ncvxPartConvexity(v, v.conBegin(i), v.conEnd(i), v.conFiniteLo(i) ? 1 : 0, mark, unused);
      }
    }
    if (flags[i] == 1) ++convex;
  }
  return convex;
}

int64_t ncvxMarkUnboundedObjTerms(const NcvxModel &v, int32_t *flags) {
  int64_t count = 0;
  for (int64_t k = 0; k < v.objEnd(); ++k) {
    flags[k] = 0;
    if (!v.valid(k)) continue;
    // From here on the term is judged as if minimised: a positive s pushes the product down, a
    // negative one pushes it up.
    const double s = v.maximising() ? -v.stored(k) : v.stored(k);
    const int32_t a = v.var1(k), b = v.var2(k);
    bool unbounded = false;
    if (s > 0.0) {
      // The envelope from below needs both lower or both upper bounds; the one from above, in the
      // next branch, needs a lower bound of one variable with an upper bound of the other. For two
      // variables in [0, inf), s = 1 is left alone and s = -1 is flagged.
      unbounded = !((v.finiteLo(a) && v.finiteLo(b)) || (v.finiteUp(a) && v.finiteUp(b)));
    } else if (s < 0.0) {
      unbounded = !((v.finiteLo(a) && v.finiteUp(b)) || (v.finiteUp(a) && v.finiteLo(b)));
    }
    if (unbounded) {
      flags[k] = 1;
      ++count;
    }
  }
  return count;
}

// Writes only ones, so kept must be zeroed beforehand: ncvxAddConvexDiagonals later reads it for
// every term.
int64_t ncvxMarkConvexDiagonals(const NcvxModel &v, int32_t *kept, int objConvex, const int32_t *conConvex,
                                int objConvexified, const int32_t *conConvexified) {
  int64_t count = 0;
  auto keep = [&](int64_t k, bool convexHere) {
    if (!v.valid(k) || !v.diagonal(k) || !convexHere) return;
    kept[k] = 1;
    ++count;
  };
  if (objConvex == 0 && objConvexified == 0) {
    for (int64_t k = 0; k < v.objEnd(); ++k) keep(k, v.maximising() ? v.stored(k) < 0.0 : v.stored(k) > 0.0);
  }
  for (int32_t i = 0; i < v.m; ++i) {
    if (flagSet(conConvex, i) || flagSet(conConvexified, i)) continue;
    for (int64_t k = v.conBegin(i); k < v.conEnd(i); ++k) {
      // The sign is matched to the side that is bounded: 2 x^2 in a row with a finite upper bound
      // is kept, and so is -2 x^2 in a row with a finite lower bound.
      keep(k, (v.conFiniteUp(i) && v.stored(k) > 0.0) || (v.conFiniteLo(i) && v.stored(k) < 0.0));
    }
  }
  return count;
}

int64_t ncvxPenalizeObjTerms(const NcvxModel &v, int32_t *marks) { return penalize(v, marks, 0, v.objEnd(), false); }

// Objective terms come first in the store, so the constraint terms are the rest, from objEnd() to
// terms().
int64_t ncvxPenalizeConTerms(const NcvxModel &v, int32_t *marks) {
  return penalize(v, marks, v.objEnd(), v.terms(), false);
}

int64_t ncvxPenalizeUnboundedObjTerms(const NcvxModel &v, int32_t *marks) {
  return penalize(v, marks, 0, v.objEnd(), true);
}

int64_t ncvxPenalizeUnboundedConTerms(const NcvxModel &v, int32_t *marks) {
  return penalize(v, marks, v.objEnd(), v.terms(), true);
}

// Reads the marks as they are now, so the penalty passes must be done before the count is used for
// sizing. Squares add nothing to it, and a product adds one row for each of its bound pairs that
// gives one.
int64_t ncvxCountEnvelopeRows(const NcvxModel &v, const int32_t *marks) {
  int64_t rows = 0;
  for (int64_t k = 0; k < v.terms(); ++k) {
    if (marks[k] != kNcvxEnvelope || v.diagonal(k)) continue;
    for (const NcvxEnvelopePair &p : ncvxEnvelopePairs(v, v.var1(k), v.var2(k))) {
      if (ncvxPairGivesRow(v, p)) ++rows;
    }
  }
  return rows;
}

void ncvxAddConvexDiagonals(const NcvxModel &v, NcvxBuilder &clone, const int32_t *kept) {
  for (int64_t k = 0; k < v.terms(); ++k) {
    if (kept[k] != 1) continue;
    // Kept terms are squares, so the first variable stands for both; a negative row index means
    // the objective.
    const int32_t j = v.var1(k), i = v.con(k);
    if (i < 0) {
      clone(ZV_add_obj_quadratic_term, j, j, v.coef(k));
    } else {
      clone(ZV_add_con_quadratic_term, i, j, j, v.coef(k));
    }
  }
}
