// Cycle breaking of the integer-feasibility search: a rounded point that
// recurs moves one integer variable by one unit, the one whose move lands
// nearest the continuous point. Outcome: 1 when a variable moved, 0 when no
// variable from the given position on could move.
#include <cmath>
#include <numeric>
#include <vector>

#include "linalg/sorting.h"
#include "minlp/classic/heur_steps.h"

namespace {

// The unit move of variable j from r toward p: +1, -1, or 0 without room
// either way (a fixed variable must not leave its bounds).
int32_t moveDirection(double lo, double up, double r, double p) {
  const bool roomBelow = lo <= r - 1.0, roomAbove = up >= r + 1.0;
  if (!roomBelow && !roomAbove) return 0;
  if (!roomBelow) return 1;
  if (!roomAbove) return -1;
  return p >= r ? 1 : -1;
}

}  // namespace

int32_t HEURperturbPoint(HEURsearch *heur, int32_t *position) {
  const ZV_context *ctx = heur->pCtx;
  const int32_t n = ctx->app_n;
  if (n <= 0 || heur->nPointPos < 0) return 0;
  double *r = heur->pPoints[heur->nPointPos];
  const double *p = heur->pX;
  std::vector<double> distance(static_cast<size_t>(n));
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  for (int32_t j = 0; j < n; ++j) {
    const int32_t dir = moveDirection(ctx->app_xLoBnds[j], ctx->app_xUpBnds[j], r[j], p[j]);
    distance[j] = std::fabs(p[j] - (r[j] + (dir == 0 ? 1.0 : dir)));
  }
  quickSortDoubleInt(distance.data(), order.data(), 0, n - 1);
  for (int32_t k = std::max(*position, 0); k < n; ++k) {
    const int32_t j = order[k];
    if (!HEURisIntegerType(ctx, j)) continue;
    const int32_t dir = moveDirection(ctx->app_xLoBnds[j], ctx->app_xUpBnds[j], r[j], p[j]);
    if (dir == 0) continue;
    r[j] += dir;
    *position = k + 1;
    return 1;
  }
  *position = n;
  return 0;
}
