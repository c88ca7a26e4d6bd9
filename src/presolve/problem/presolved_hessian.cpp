// The presolved Hessian and residual-Jacobian structures.
#include <algorithm>

#include "context/scratch_array.h"
#include "eval/eval_protocol.h"
#include "presolve/problem/presolved_arrays.h"
#include "presolve/problem/presolved_setup.h"
#include "zorvan.h"

using presolved::fresh;

namespace {

// The kept entries of the application Hessian (both variables kept),
// grouped by the presolved index of their second (larger) variable, which
// becomes the first presolved index; inside a group in application order.
void groupKeptEntries(ZV_context *zc) {
  const int32_t n = zc->pre_n;
  const int32_t *v1 = zc->app_hessIndexVars1, *v2 = zc->app_hessIndexVars2;
  const int32_t *map = zc->app_xPresolveMap;
  auto kept = [&](int64_t e) { return zc->app_xPresolveRemoved[v1[e]] == 0 && zc->app_xPresolveRemoved[v2[e]] == 0; };
  // Must arrive zero-filled with n + 1 entries, since the loop below only increments it.
  int64_t *start = zc->pre_hessRowStart;
  for (int64_t e = 0; e < zc->app_nnzH; ++e) {
    // Counts are stored one place ahead so that the running sum turns them into group starts.
    // Groups of 1, 2 and 1 entries give 0, 1, 2, 1 and then 0, 1, 3, 4, the last being the total.
    if (kept(e)) ++start[map[v2[e]] + 1];
  }
  for (int32_t q = 0; q < n; ++q) start[q + 1] += start[q];
  const int64_t nnz = start[n];
  fresh(zc, &zc->pre_hessIndexVars1, nnz);
  fresh(zc, &zc->pre_hessIndexVars2, nnz);
  // A moving copy of the starts; advancing pre_hessRowStart itself would destroy the group
  // boundaries that scatterHessian needs later.
  Scratch<int64_t> fill(zc, n);
  std::copy(start, start + n, fill.get());
  for (int64_t e = 0; e < zc->app_nnzH; ++e) {
    if (!kept(e)) continue;
    const int64_t p = fill[map[v2[e]]]++;
    zc->pre_hessIndexVars1[p] = map[v2[e]];
    zc->pre_hessIndexVars2[p] = map[v1[e]];
  }
  zc->pre_nnzH = nnz;
}

// (j, k) for k >= j in row-major order.
void denseUpperTriangle(ZV_context *zc) {
  const int32_t n = zc->pre_n;
  // Widened before multiplying, since n * (n + 1) can exceed 32 bits. For n = 3 it gives 6
  // entries, with row starts 0, 3, 5 and 6.
  const int64_t nnz = static_cast<int64_t>(n) * (n + 1) / 2;
  fresh(zc, &zc->pre_hessIndexVars1, nnz);
  fresh(zc, &zc->pre_hessIndexVars2, nnz);
  int64_t p = 0;
  for (int32_t j = 0; j < n; ++j) {
    zc->pre_hessRowStart[j] = p;
    for (int32_t k = j; k < n; ++k, ++p) {
      zc->pre_hessIndexVars1[p] = j;
      zc->pre_hessIndexVars2[p] = k;
    }
  }
  zc->pre_hessRowStart[n] = p;
  zc->pre_nnzH = nnz;
}

}  // namespace

void buildPresolvedHessianStructure(ZV_context *zc) {
  zc->pre_nnzH = 0;
  // Made afresh on each call, which supplies the zeros that groupKeptEntries counts on.
  fresh(zc, &zc->pre_hessRowStart, static_cast<int64_t>(zc->pre_n) + 1);
  const int32_t hessopt = zc->resolvedHessopt;
  if (hessopt == ZV_HESSOPT_EXACT || hessopt == HESSOPT_GAUSS_NEWTON) {
    groupKeptEntries(zc);
  } else if (hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1) {
    denseUpperTriangle(zc);
  } else {
    // Other Hessian options keep an entry count of 0 and all-zero row starts; the index and value
    // arrays are not touched.
    return;
  }
  fresh(zc, &zc->pre_hessIndexVars2_64, zc->pre_nnzH);
  // The same second indices again, widened to the element type of this array.
  std::copy(zc->pre_hessIndexVars2, zc->pre_hessIndexVars2 + zc->pre_nnzH, zc->pre_hessIndexVars2_64);
  fresh(zc, &zc->pre_hess, zc->pre_nnzH);
}

void buildPresolvedResidualJacobian(ZV_context *zc) {
  if (zc->rsd_jacIndexVars == nullptr || zc->rsd_jacIndexRsds == nullptr) {
    // Without index arrays there is no pattern to filter, so the application count is passed on
    // and no presolved arrays are built.
    zc->pre_rsd_nnzJ = zc->rsd_nnzJ;
    return;
  }
  const int32_t nR = zc->rsd_n;
  auto kept = [&](int64_t e) { return zc->app_xPresolveRemoved[zc->rsd_jacIndexVars[e]] == 0; };
  // One more entry than residuals: the last holds the total, and a residual without kept entries
  // has equal start and end.
  fresh(zc, &zc->pre_rsdJacRowStart, static_cast<int64_t>(nR) + 1);
  int64_t *start = zc->pre_rsdJacRowStart;
  for (int64_t e = 0; e < zc->rsd_nnzJ; ++e) {
    if (kept(e)) ++start[zc->rsd_jacIndexRsds[e] + 1];
  }
  for (int32_t r = 0; r < nR; ++r) start[r + 1] += start[r];
  zc->pre_rsd_nnzJ = start[nR];
  fresh(zc, &zc->pre_rsdJac, zc->pre_rsd_nnzJ);
  fresh(zc, &zc->pre_rsdJacIndexVars, zc->pre_rsd_nnzJ);
  Scratch<int64_t> fill(zc, nR);
  std::copy(start, start + nR, fill.get());
  for (int64_t e = 0; e < zc->rsd_nnzJ; ++e) {
    if (!kept(e)) continue;
    const int64_t p = fill[zc->rsd_jacIndexRsds[e]]++;
    // Values that already exist are carried over at once; without them the entries start at 0
    // until mapResidualJacobian fills them.
    zc->pre_rsdJac[p] = zc->rsd_jac != nullptr ? zc->rsd_jac[e] : 0.0;
    zc->pre_rsdJacIndexVars[p] = zc->app_xPresolveMap[zc->rsd_jacIndexVars[e]];
  }
}
