/*
 * Keeps two copies of iterates in the context, a saved one to fall back to and the best one
 * recorded, and moves them back into the solve. Allocation comes first and must be repeated when
 * the application sizes change, since copying uses the current sizes but never resizes an array.
 * Restoring the best iterate evaluates the model again and relies on the saved iterate if that
 * fails.
 */
#include "solve/iterates.h"

#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "eval/dispatchers.h"
#include "linalg/blas.h"
#include "linalg/vector_kernels.h"

namespace {

struct IterateSizes {
  int64_t n, m, nnzJ;
};

IterateSizes sizesOf(const ZV_context *zc) { return {zc->app_n, zc->app_m, zc->app_nnzJ}; }

// At least one entry is requested, so a model without constraints or Jacobian entries does not ask
// for an empty array.
void fresh(ZV_context *zc, double **p, int64_t count) {
  freeDoubles(p);
  allocDoubles(zc, p, static_cast<uint64_t>(std::max<int64_t>(count, 1)));
}

// dst := src over count entries; nothing when src is NULL. A record array
// that was never allocated is made on first use.
void keep(ZV_context *zc, double **dst, const double *src, int64_t count) {
  // The earlier copy stays in place, so after a call with some NULL arguments the record can hold
  // arrays from different points.
  if (src == nullptr) return;
  if (*dst == nullptr) allocDoubles(zc, dst, static_cast<uint64_t>(std::max<int64_t>(count, 1)));
  blasDcopy_64(zc, count, src, 1, *dst, 1);
}

// dst := src over count entries when both exist.
void give(ZV_context *zc, double *dst, const double *src, int64_t count) {
  if (dst != nullptr && src != nullptr) blasDcopy_64(zc, count, src, 1, dst, 1);
}

}  // namespace

void allocIterateRecords(ZV_context *zc) {
  const IterateSizes s = sizesOf(zc);
  SavedIterate &it = zc->savedIterate;
  fresh(zc, &it.x, s.n);
  fresh(zc, &it.lambda, s.n + s.m);
  fresh(zc, &it.c, s.m);
  fresh(zc, &it.objGrad, s.n);
  fresh(zc, &it.jac, s.nnzJ);
  fresh(zc, &zc->bestFeasX, s.n);
  fresh(zc, &zc->bestFeasLambda, s.n + s.m);
  fresh(zc, &zc->bestFeasC, s.m);
  // The earlier best point went with its arrays.
  zc->bestFeasFound = 0;
}

// Only the arrays go; bestFeasFound keeps its value until allocIterateRecords clears it.
void freeIterateRecords(ZV_context *zc) {
  SavedIterate &it = zc->savedIterate;
  for (double **p : {&it.x, &it.lambda, &it.c, &it.objGrad, &it.jac, &zc->bestFeasX, &zc->bestFeasLambda,
                     &zc->bestFeasC}) {
    freeDoubles(p);
  }
}

void saveIterate(ZV_context *zc, const double *x, const double *lambda, const double *c, const double *objGrad,
                 const double *jac, double feasErr, double optErr, double obj) {
  const IterateSizes s = sizesOf(zc);
  SavedIterate &it = zc->savedIterate;
  it.obj = obj;
  keep(zc, &it.x, x, s.n);
  keep(zc, &it.lambda, lambda, s.n + s.m);
  keep(zc, &it.c, c, s.m);
  keep(zc, &it.objGrad, objGrad, s.n);
  keep(zc, &it.jac, jac, s.nnzJ);
  it.feasErr = feasErr;
  it.optErr = optErr;
}

void restoreIterate(ZV_context *zc, double *feasErr, double *optErr, double *obj, double *x, double *lambda,
                    double *c, double *objGrad, double *jac) {
  const IterateSizes s = sizesOf(zc);
  const SavedIterate &it = zc->savedIterate;
  if (obj != nullptr) *obj = it.obj;
  if (feasErr != nullptr) *feasErr = it.feasErr;
  if (optErr != nullptr) *optErr = it.optErr;
  give(zc, x, it.x, s.n);
  give(zc, lambda, it.lambda, s.n + s.m);
  give(zc, c, it.c, s.m);
  give(zc, objGrad, it.objGrad, s.n);
  give(zc, jac, it.jac, s.nnzJ);
}

void recordBestIterate(ZV_context *zc, int feasible, const double *x, const double *lambda, const double *c,
                       double feasErr, double optErr, double obj) {
  const IterateSizes s = sizesOf(zc);
  // The flag is only raised here. Recording with feasible = 0 replaces the values but does not
  // clear a flag set earlier.
  if (feasible != 0) zc->bestFeasFound = 1;
  zc->bestFeasObj = obj;
  keep(zc, &zc->bestFeasX, x, s.n);
  keep(zc, &zc->bestFeasLambda, lambda, s.n + s.m);
  keep(zc, &zc->bestFeasC, c, s.m);
  zc->bestFeasFeasError = feasErr;
  zc->bestFeasOptError = optErr;
}

void restoreBestIterate(ZV_context *zc) {
  const IterateSizes s = sizesOf(zc);
  // The recorded errors are taken over as they are, while the recorded objective and constraint
  // values are not copied, because the evaluation below works them out at the restored point.
  zc->absFeasError = zc->bestFeasFeasError;
  zc->absOptError = zc->bestFeasOptError;
  give(zc, zc->app_x, zc->bestFeasX, s.n);
  give(zc, zc->app_l, zc->bestFeasLambda, s.n + s.m);
  if (evalFCGAApp(zc, getAppEvalArrays(zc), zc->runControl, 0, 1) == 0) return;
  // On failure everything set above is overwritten, errors included, so that point, multipliers,
  // values and derivatives again belong to the same saved iterate.
  restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
}

bool appValuesDefined(const ZV_context *zc) {
  if (!std::isfinite(zc->app_f)) return false;
  // A NULL array passes the test, and so does m = 0; then the objective alone decides.
  const double *c = zc->app_c;
  return c == nullptr || std::all_of(c, c + zc->app_m, [](double v) { return std::isfinite(v); });
}

void restoreSavedValues(ZV_context *zc) {
  // The two NULL arguments stand for the point and the multipliers, so app_x and app_l keep their
  // current contents.
  restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, nullptr, nullptr, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
}
