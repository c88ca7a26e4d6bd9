// Dense pivoted QR of the transposed working-set Jacobian (n rows, one
// column per working row) for the qr linear solver; an empty working set
// only records rank 0.
#include <algorithm>

#include "activeset/systems/active_set_systems.h"
#include "context/alloc.h"
#include "linalg/qr_least_squares.h"

namespace {

constexpr double kRankTol = 1e-8;

}  // namespace

void factorActiveJacobianQr(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const int32_t n = zc->pre_n, k = as->nActive;
  if (k == 0) {
    as->qrRank = 0;
    return;
  }
  const int32_t d = std::max(n, k);
  if (d > as->qrCapacity) {
    as->qrCapacity = d;
    allocInts(zc, &as->qrJpvt, d);
    allocInts(zc, &as->qrInvPerm, d);
    allocDoubles(zc, &as->qrTau, d);
    allocDoubles(zc, &as->qrWork, 66 * static_cast<uint64_t>(d) + 64);
    allocDoubles(zc, &as->qrA, static_cast<uint64_t>(d) * d);
    allocDoubles(zc, &as->qrQ, static_cast<uint64_t>(d) * d);
  }
  std::fill(as->qrA, as->qrA + static_cast<int64_t>(n) * k, 0.0);
  std::fill(as->qrJpvt, as->qrJpvt + d, 0);
  for (int64_t e = 0; e < as->wsJacNnz; ++e) {
    as->qrA[static_cast<int64_t>(as->wsJacRow[e] - 1) * n + (as->wsJacCol[e] - 1)] += as->wsJacValues[e];
  }
  as->qrRankTol = std::min(kRankTol, kRankTol * std::max(as->feasError, as->optError));
  qrFactorJacobian(zc, n, k, as->qrA, as->qrQ, n, as->qrRankTol, as->qrJpvt, as->qrInvPerm, as->qrTau, &as->qrRank,
                   as->qrWork, 66 * d + 64);
}
