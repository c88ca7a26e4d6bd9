// Pieces shared by the KKT and AUG solves: refinement tolerances, the
// residual scale and norm, accumulation of corrections and the back end's
// work arrays owned for one call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "linalg/work_array.h"
#include "linsys/linsys_backend_solve.h"

// Refinement stops at this scaled residual; a best residual above
// kPoorResidual after refinement asks for a different system.
constexpr double kRefineTolerance = 1e-6;
constexpr double kPoorResidual = 1e-4;
constexpr double kNoResidual = 1e20;

inline double norm2(const double *v, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}
inline double residualScale(const double *b, int32_t n) { return std::max(1.0, norm2(b, n)); }

// x := v on the first solve, else x := x + v.
inline void accumulate(const double *v, double *x, int32_t n, bool first) {
  for (int32_t i = 0; i < n; ++i) x[i] = first ? v[i] : x[i] + v[i];
}

class ScopedBackEndWork {
 public:
  ScopedBackEndWork(ZV_context *zc, LinsysId id) : reals_(zc, 0), ints_(zc, 0) {
    int64_t r = 0, i = 0;
    backEndSolveLengths(zc, id, &r, &i);
    reals_.resize(zc, r);
    ints_.resize(zc, i);
    work_ = BackEndSolveWork{reals_.data(), std::max<int64_t>(r, 1), ints_.data(), std::max<int64_t>(i, 1)};
  }
  const BackEndSolveWork &work() const { return work_; }

 private:
  WorkArray<double> reals_;
  WorkArray<int64_t> ints_;
  BackEndSolveWork work_{};
};
