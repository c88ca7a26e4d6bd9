// Whether a row of the separation row set is a candidate for a tree
// separator at x: 1 for a row with a coefficient other than 0 that x
// satisfies, unless it is led by a zero coefficient on a variable fixed at 0
// with an upper side at or above 0; otherwise 0. And whether a row lies in
// the window of appended rows the tree separators look at.
#include "cuts/row_helpers.h"
#include "cuts/row_set.h"

namespace {

constexpr int32_t kAppendedRowWindow = 2000;  // appended rows that take part, the newest

}  // namespace

int CUTSrowIsCandidate(const ZV_context *ctx, const CUTSrowSet *rowSet, const double x[], int32_t row) {
  const int32_t nnz = rowSet->nnz[row];
  if (nnz <= 0) return 0;
  const int32_t *cols = rowSet->cols[row];
  const double *coefs = rowSet->coefs[row];
  if (cutsAllZero(coefs, nnz)) return 0;
  const double activity = cutsActivity(nnz, cols, coefs, x);
  const double lo = rowSet->lo[row];
  const double up = rowSet->up[row];
  if (activity < lo - kCutsZero || activity > up + kCutsZero) return 0;
  const int32_t first = cols[0];
  const bool zeroLead = coefs[0] >= 0.0 && coefs[0] <= kCutsZero;
  const bool fixedAtZero = ctx->app_xLoBnds[first] >= 0.0 && ctx->app_xUpBnds[first] <= kCutsZero;
  if (zeroLead && fixedAtZero && up >= -kCutsZero) return 0;
  return 1;
}

bool CUTSrowInAppendedWindow(const ZV_context *ctx, const CUTSrowSet *rowSet, int32_t row) {
  const int32_t m = ctx->app_m;
  const int32_t appended = rowSet->numRows - m;
  return !(appended > kAppendedRowWindow && row >= m && row < rowSet->numRows - kAppendedRowWindow);
}
