// Which cuts of a pool a relaxation loads and how: in pool order, the cuts
// of one scope with two or more nonzeros become rows up to a limit; a cut
// of that scope with one nonzero always becomes a bound of its variable,
// meeting the opposite bound when it crosses it by no more than the
// feasibility tolerance.
#include <algorithm>

#include "minlp/classic/relaxation.h"
#include "options/option_resolve.h"

namespace {

constexpr int32_t kMinRowNnz = 2;

// Calls rowCut(id) for each selected cut and oneCut(id) for each one-nonzero
// cut of the scope, in pool order.
template <typename RowCut, typename OneCut>
void walkScope(const CUTSpool *pool, int32_t scope, int32_t limit, RowCut rowCut, OneCut oneCut) {
  if (pool == nullptr) return;
  const int32_t *order = poolGetCutOrder(pool);
  int32_t selected = 0;
  for (int32_t p = 0; p < poolGetNumCuts(pool); ++p) {
    const int32_t id = order[p];
    if (poolGetCutScope(pool, id) != scope) continue;
    const int32_t nnz = poolGetCutNnz(pool, id);
    if (nnz >= kMinRowNnz && selected < limit) {
      ++selected;
      rowCut(id);
    } else if (nnz == 1) {
      oneCut(id);
    }
  }
}

double boundTolerance(const ZV_context *ctx) {
  return std::min(std::max(ctx->feasErrorScale, 1.0) * effectiveFeastol(ctx), effectiveFeastolAbs(ctx));
}

// a x_j in [l, u] as a bound of x_j.
void tightenByCut(double a, double l, double u, double w, double *lo, double *up) {
  if (a == 0.0) return;
  const double newUp = std::min(*up, a > 0.0 ? u / a : l / a);
  const double newLo = std::max(*lo, a > 0.0 ? l / a : u / a);
  if (newUp >= *lo || newUp < *lo - w) {
    *up = newUp;
  } else {
    *up = *lo;
  }
  if (newLo <= *up || newLo > *up + w) {
    *lo = newLo;
  } else {
    *lo = *up;
  }
}

}  // namespace

void NODEcountPoolCuts(const CUTSpool *pool, int32_t scope, int32_t limit, int32_t *rows, int64_t *nnz,
                       int32_t *countOut) {
  int32_t count = 0;
  walkScope(
      pool, scope, limit,
      [&](int32_t id) {
        ++count;
        *nnz += poolGetCutNnz(pool, id);
      },
      [](int32_t) {});
  *rows += count;
  *countOut = count;
}

void NODEloadPoolCuts(ZV_context *ctx, const CUTSpool *pool, int32_t scope, int32_t limit, int32_t *rowPos,
                      int64_t *nnzPos, int32_t rowTypes[], int32_t jacCons[], int32_t jacVars[], double cLo[],
                      double cUp[], double xLo[], double xUp[]) {
  const double w = boundTolerance(ctx);
  walkScope(
      pool, scope, limit,
      [&](int32_t id) {
        poolLoadCutStructure(pool, id, *rowPos, *rowPos, *nnzPos, rowTypes, cLo, cUp, jacCons, jacVars);
        *rowPos += 1;
        *nnzPos += poolGetCutNnz(pool, id);
      },
      [&](int32_t id) {
        const int64_t k = poolGetCutStarts(pool)[id];
        const int32_t j = poolGetCutIndices(pool)[k];
        tightenByCut(poolGetCutCoefs(pool)[k], poolGetCutLoBnd(pool, id), poolGetCutUpBnd(pool, id), w, &xLo[j],
                     &xUp[j]);
      });
}

void NODEloadPoolCutCoefs(const CUTSpool *pool, int32_t scope, int32_t limit, int64_t *nnzPos, double coefs[]) {
  walkScope(
      pool, scope, limit,
      [&](int32_t id) {
        poolLoadCutCoefs(pool, id, *nnzPos, coefs);
        *nnzPos += poolGetCutNnz(pool, id);
      },
      [](int32_t) {});
}
