// The duplicate test of the cut pool: whether a candidate row equals a pool
// row in its nonzero count, bounds and coefficients by index. Answers 1 for a
// duplicate, else 0.
#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "cuts/pool.h"

namespace {

constexpr double kSameValue = 1e-16;  // bounds and coefficients closer than this are equal

bool sameBound(double a, double b, double inf) {
  const bool aInfinite = std::fabs(a) >= inf;
  const bool bInfinite = std::fabs(b) >= inf;
  if (aInfinite || bInfinite) return aInfinite && bInfinite;
  return std::fabs(a - b) < kSameValue;
}

}  // namespace

int poolIsDuplicateCut(CUTSpool *pool, ZV_context * /*ctx*/, int32_t /*n*/, int32_t candNnz, int32_t poolNnz,
                       const int32_t candIdx[], double candLo, double poolLo, double candUp, double poolUp, double inf,
                       const int32_t poolIdx[], const double candCoefs[], const double poolCoefs[]) {
  if (candNnz != poolNnz || !sameBound(candUp, poolUp, inf) || !sameBound(candLo, poolLo, inf)) return 0;
  // The work vector is zero between calls: scatter, compare, clear again.
  if (pool->work == nullptr) allocDoubles(pool->context, &pool->work, static_cast<uint64_t>(std::max(pool->n, 1)));
  double *work = pool->work;
  for (int32_t k = 0; k < candNnz; ++k) work[candIdx[k]] = candCoefs[k];
  int duplicate = 1;
  for (int32_t k = 0; k < poolNnz && duplicate == 1; ++k) {
    if (std::fabs(work[poolIdx[k]] - poolCoefs[k]) > kSameValue) duplicate = 0;
  }
  for (int32_t k = 0; k < candNnz; ++k) work[candIdx[k]] = 0.0;
  return duplicate;
}
