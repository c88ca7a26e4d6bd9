// The activity sort of the cut pool at a point x: each cut's violation and
// its distance from x scaled by the norm of its coefficients, then the
// violated cuts first in their previous order and the others by increasing
// distance. The evaluation runs in parallel, each thread on its own
// positions; partition, sort and positions run on the calling thread, so
// the result is the same for any thread count.
#include <algorithm>
#include <cmath>
#include <utility>

#include "cuts/pool.h"
#include "cuts/row_helpers.h"
#include "linalg/blas.h"
#include "linalg/sorting.h"

namespace {

constexpr double kMinNorm = 1e-6;  // floor of the norm a distance is divided by
constexpr int32_t kViolated = -1;
constexpr int32_t kSatisfied = 1;

// Evaluates the cut at position pos into violated[pos] and distance[pos].
void evaluateAt(CUTSpool *pool, int32_t pos, const double x[], double inf) {
  const int32_t id = pool->order[pos];
  const int32_t nnz = poolGetCutNnz(pool, id);
  const int64_t start = nnz > 0 ? pool->rowStart[id] : 0;
  const int32_t *cols = pool->colIndex + start;
  const double *coefs = pool->coef + start;
  const double activity = cutsActivity(nnz, cols, coefs, x);
  const double lo = pool->lo[id];
  const double up = pool->up[id];
  const bool loFinite = lo > -inf;
  const bool upFinite = up < inf;
  int32_t violated = kSatisfied;
  double d;
  if (loFinite && !upFinite) {
    if (activity < lo) violated = kViolated;
    d = std::fabs(activity - lo);
  } else if (!loFinite && upFinite) {
    if (activity > up) violated = kViolated;
    d = std::fabs(activity - up);
  } else {
    if (activity > up || activity < lo) violated = kViolated;
    d = std::min(std::fabs(activity - lo), std::fabs(activity - up));
  }
  const double norm = nnz > 0 ? blasDnrm2(pool->context, nnz, coefs, 1) : 0.0;
  pool->violated[pos] = violated;
  pool->distance[pos] = d / std::max(norm, kMinNorm);
}

}  // namespace

void poolEvalCutActivity(CUTSpool *pool, int32_t id, const double x[], double inf) {
  evaluateAt(pool, pool->position[id], x, inf);
}

void poolSortCutsByActivity(CUTSpool *pool, const double x[], double inf) {
  const int32_t count = pool->numCuts;
  const int threads = std::max(pool->context->threadsInUse, 1);
#pragma omp parallel for schedule(static) num_threads(threads)
  for (int32_t pos = 0; pos < count; ++pos) evaluateAt(pool, pos, x, inf);

  int32_t taken = 0;  // positions before this hold the violated cuts
  for (int32_t j = 0; j < count; ++j) {
    if (pool->violated[j] != kViolated) continue;
    std::swap(pool->violated[j], pool->violated[taken]);
    std::swap(pool->order[j], pool->order[taken]);
    std::swap(pool->distance[j], pool->distance[taken]);
    ++taken;
  }
  if (count - taken > 1) quickSortDoubleInt(pool->distance, pool->order, taken, count - 1);
  for (int32_t k = 0; k < count; ++k) pool->position[pool->order[k]] = k;
}
