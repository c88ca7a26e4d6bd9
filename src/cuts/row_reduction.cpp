// The row reductions of the separation row set: every row with a finite side
// is rewritten over the integer variables. An integer variable fixed in the
// node at x moves into the sides; a continuous variable is relaxed away over
// its bounds in the MIP context (a missing bound makes that side infinite).
// The zeroed coefficients stay in the rows.
#include "cuts/row_helpers.h"
#include "cuts/row_set.h"

namespace {

constexpr int32_t kInteger = 1;  // app_xType values
constexpr int32_t kBinary = 2;

struct Sides {
  double lo, up;
  double inf;
  bool loFinite() const { return lo > -inf; }
  bool upFinite() const { return up < inf; }
};

// The term a x_c with x_c fixed in sub at x[c]: into the sides when x[c] is
// that value; false when the term stays.
bool moveFixedTerm(const ZV_context *sub, int32_t c, double a, const double x[], Sides &s) {
  const double xUp = sub->app_xUpBnds[c];
  if (relativeEqual(sub->app_xLoBnds[c], xUp, kCutsZero) == 0 || relativeEqual(x[c], xUp, kCutsZero) == 0) return false;
  if (s.loFinite()) s.lo -= a * x[c];
  if (s.upFinite()) s.up -= a * x[c];
  return true;
}

// The continuous term a x_c over xLo <= x_c <= xUp: the upper side takes the
// term's smallest value, the lower side its largest (infinite without the
// bound that gives it).
void relaxContinuousTerm(double a, double xLo, double xUp, Sides &s) {
  const bool upFinite = s.upFinite();
  const bool loFinite = s.loFinite();
  const bool hasLo = xLo > -s.inf;
  const bool hasUp = xUp < s.inf;
  if (a > 0.0) {
    if (upFinite) s.up = hasLo ? s.up - a * xLo : s.inf;
    if (loFinite) s.lo = hasUp ? s.lo - a * xUp : -s.inf;
  } else {
    if (upFinite) s.up = hasUp ? s.up - a * xUp : s.inf;
    if (loFinite) s.lo = hasLo ? s.lo - a * xLo : -s.inf;
  }
}

void reduceRow(const ZV_context *ctx, const ZV_context *sub, CUTSrowSet *set, int32_t row, const double x[]) {
  Sides s{set->lo[row], set->up[row], ctx->options.bndrange};
  if ((!s.loFinite() && !s.upFinite()) || set->nnz[row] <= 0) return;
  const int32_t *cols = set->cols[row];
  double *coefs = set->coefs[row];
  for (int32_t k = 0; k < set->nnz[row]; ++k) {
    const double a = coefs[k];
    if (a == 0.0) continue;
    const int32_t c = cols[k];
    const int32_t type = ctx->app_xType != nullptr ? ctx->app_xType[c] : 0;
    if (type == kInteger || type == kBinary) {
      if (moveFixedTerm(sub, c, a, x, s)) coefs[k] = 0.0;
      continue;
    }
    relaxContinuousTerm(a, ctx->app_xLoBnds[c], ctx->app_xUpBnds[c], s);
    coefs[k] = 0.0;
  }
  set->lo[row] = s.lo;
  set->up[row] = s.up;
}

}  // namespace

int CUTSreduceRows(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const double x[], int32_t /*mode*/) {
  for (int32_t row = 0; row < rowSet->numRows; ++row) reduceRow(ctx, sub, rowSet, row, x);
  return 0;
}

int CUTSreduceRowsAtRoot(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const double x[]) {
  return CUTSreduceRows(ctx, sub, rowSet, x, CUTS_ROWS_MODEL);
}

int CUTSreduceRowsAtNode(ZV_context *ctx, ZV_context *sub, CUTSrowSet *rowSet, const double x[]) {
  return CUTSreduceRows(ctx, sub, rowSet, x, CUTS_ROWS_BOTH);
}
