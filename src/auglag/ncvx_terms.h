// The parent's model as the start-point model for non-convex quadratic
// models reads it: the finalised quadratic and linear stores, the
// application bounds and the resolved mode. Terms are addressed by their
// position in the quadratic store (objective terms first, then constraint by
// constraint).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/work_array.h"

struct QuadraticStore;
struct LinearStore;

// Resolved ncvx_qcqp_init values.
enum NcvxMode : int32_t {
  NCVX_NONE = 0,
  NCVX_LINEAR = 1,
  NCVX_HYBRID = 2,
  NCVX_PENALTY = 3,
  NCVX_CVXQUAD = 4,
};

// Term marks.
constexpr int32_t kNcvxNotLifted = 0, kNcvxEnvelope = 1, kNcvxPenaltyPair = 2;

// Function kind of a quadratic objective or constraint.
constexpr int32_t kNcvxQuadraticKind = 2;

struct NcvxModel {
  ZV_context *zc;
  const QuadraticStore *q;  // NULL when the model has no quadratic term
  const LinearStore *lin;   // NULL when the model has no linear store
  int32_t n;
  int32_t m;
  int32_t mode;
  int32_t goal;  // 0 minimise, 1 maximise
  double range;  // bndrange: magnitudes at or beyond it are infinite
  bool ready;    // the stores are finalised (their views are valid)

  int64_t terms() const;
  int64_t objEnd() const;             // objective terms are 0 .. objEnd() - 1
  int64_t conBegin(int32_t i) const;  // constraint i: conBegin(i) .. conEnd(i) - 1
  int64_t conEnd(int32_t i) const;
  int32_t var1(int64_t k) const;
  int32_t var2(int64_t k) const;
  int32_t con(int64_t k) const;  // -1 for an objective term
  double stored(int64_t k) const;  // stored coefficient (doubled on the diagonal)
  // Coefficient of the term as the builders take it: half the stored one of
  // a square.
  double coef(int64_t k) const;
  bool valid(int64_t k) const;  // both variable indices >= 0
  bool diagonal(int64_t k) const;

  bool maximising() const { return goal == 1; }
  bool finite(double v) const { return v > -range && v < range; }
  double lo(int32_t j) const { return zc->app_xLoBnds[j]; }
  double up(int32_t j) const { return zc->app_xUpBnds[j]; }
  bool finiteLo(int32_t j) const { return zc->app_xLoBnds[j] > -range; }
  bool finiteUp(int32_t j) const { return zc->app_xUpBnds[j] < range; }
  bool conFiniteLo(int32_t i) const { return zc->app_cLoBnds[i] > -range; }
  bool conFiniteUp(int32_t i) const { return zc->app_cUpBnds[i] < range; }
  bool conEquality(int32_t i) const;
  // A quadratic constraint that is not an equality.
  bool quadraticInequality(int32_t i) const;
  bool hasQuadraticCons() const;
};

// The clone under construction: builder calls run in order until the first
// one fails, after which the clone (short of memory, say) is built on no
// further; rc keeps that first code.
struct NcvxBuilder {
  ZV_context *zc;
  int rc = 0;
  template <typename Call, typename... Args>
  void operator()(Call call, Args... args) {
    if (rc == 0) rc = call(zc, args...);
  }
};

// The valid terms begin .. end - 1 as three lists, with their stored
// coefficients or (builderCoefs) the builders' ones.
struct NcvxPartTerms {
  NcvxPartTerms(const NcvxModel &v, int64_t begin, int64_t end, bool builderCoefs);
  WorkArray<int32_t> vars1;
  WorkArray<int32_t> vars2;
  WorkArray<double> coefs;
  int64_t count = 0;
};

// count quadratic terms into the objective (target < 0) or constraint target.
void ncvxAddQuadraticStruct(NcvxBuilder &clone, int32_t target, int64_t count, const int32_t *vars1,
                            const int32_t *vars2, const double *coefs);

// The view of zc's model with the resolved mode; q and lin NULL and ready
// false when the model or its stores are absent or not finalised.
NcvxModel ncvxModelOf(ZV_context *zc);
