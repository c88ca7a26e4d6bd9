/*
 * Adds finite-difference gradient and Jacobian entries for the callbacks that ask for them.
 * finDiffGradients walks the callback list; for each such callback computeFinDiffGACallback
 * evaluates the base point, fills an FdPassShared and runs finiteDiffOnePass for the variables,
 * serially or on OpenMP threads. The threads share that structure and its stop flag, while each
 * has its own FdWork. callbackForGAFinDiff runs the host gradient routines first and, for residual
 * models, multiplies by the residuals last.
 */
#include "eval/findiff_gradients.h"

#include <omp.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "context/api_guard.h"
#include "context/model_instance.h"
#include "eval/app_evaluations.h"
#include "eval/eval_callback.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_eval.h"
#include "eval/findiff_pass.h"
#include "linalg/sparse_products.h"
#include "output/message.h"

namespace {

// Needs a single callback, because the values of one evaluation are then offered as the objective
// and constraints of the whole model.
bool trackingOn(const ZV_context *zc, const FdBestPoint *best) {
  return zc->integerModel != 0 && zc->options.mip_relaxable == ZV_MIP_RELAXABLE_NONE &&
         zc->model->nCallbacks == 1 && best != nullptr && best->x != nullptr && best->obj != nullptr &&
         best->c != nullptr;
}

int32_t passThreads(const ZV_context *zc) {
  const int32_t option = zc->options.findiff_numthreads;
  return option > 0 ? option : std::max(1, zc->threadsInUse);
}

// The thread message, once in the life of a context.
void announceThreads(ZV_context *zc, int team) {
  // The flag is tested and set without a lock of its own; in a parallel pass only thread 0 comes
  // here, inside the report critical section.
  if (zc->fdThreadMsgDone != 0) return;
  zc->fdThreadMsgDone = 1;
  if (team == 1) {
    logMessage(zc, "Zorvan performing finite-difference gradient computation with 1 thread.\n");
  } else {
    logMessage(zc, "Zorvan performing finite-difference gradient computation in parallel with %i threads.\n", team);
  }
}

void serialPass(ZV_context *zc, FdPassShared &shared, const double *x) {
  announceThreads(zc, 1);
  FdWork work(zc, x, shared.n, shared.m);
  for (int32_t i = 0; i < shared.n; ++i) finiteDiffOnePass(zc, shared, work, i);
}

// Contiguous blocks of variables, one per thread. A failure inside a worker
// stops the pass and is raised again on the calling thread after the region.
void parallelPass(ZV_context *zc, FdPassShared &shared, const double *x, int32_t threads) {
  // All work objects are built before the region starts, so an exception from their construction
  // reaches the caller directly instead of arising on a worker.
  std::vector<std::unique_ptr<FdWork>> works;
  for (int32_t t = 0; t < threads; ++t) works.push_back(std::make_unique<FdWork>(zc, x, shared.n, shared.m));
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    const ContextServingScope serving(zc);
    if (omp_get_thread_num() == 0) {
      // OpenMP may grant fewer threads than requested, so the real team size replaces the
      // requested number stored by the caller.
      zc->findiffThreadsUsed = omp_get_num_threads();
#pragma omp critical(findiff_report)
      announceThreads(zc, omp_get_num_threads());
    }
    FdWork &work = *works[omp_get_thread_num()];
#pragma omp for schedule(static)
    for (int32_t i = 0; i < shared.n; ++i) {
      // An exception must not leave an OpenMP region, so it is caught in the iteration that raised
      // it. The first one is kept for the calling thread, and later ones are dropped.
      try {
        finiteDiffOnePass(zc, shared, work, i);
      } catch (...) {
#pragma omp critical(findiff_failure)
        if (!failure) failure = std::current_exception();
        shared.stop.store(1);
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// A failed pass of one callback: the solve ends, with -502 kept for an
// evaluation error (other codes are stored by the evaluation).
int passFailed(ZV_context *zc, bool evalError) {
  // The evaluation itself leaves returnCode alone for -502, so it has to be stored here.
  if (evalError) zc->returnCode = -502;
  zc->solveState = SOLVE_STATE_DONE;
  return 0;
}

}  // namespace

int computeFinDiffGACallback(ZV_context *zc, EvalCallback *cb, const double *x, double *objGrad, double *jac,
                             FdBestPoint *best) {
  const bool residuals = evaluatesResiduals(zc);
  const int32_t n = zc->app_n;
  const int32_t m = fdValueCount(zc);
  const bool recording = zc->fdRecord == 1 && zc->fdLagValues != nullptr;
  // Each callback owns a row of n + 1 values, with the base point in the last slot: for n = 3 and
  // nId = 2 the row starts at 8 and the base value goes to 11.
  double *lagRow = recording ? zc->fdLagValues + int64_t{cb->nId} * (n + 1) : nullptr;
  if (recording) std::fill(lagRow, lagRow + n + 1, 0.0);

  zc->findiffThreadsUsed = 1;
  WorkArray<double> c0(zc, m);
  double f0 = 0.0;
  const int rc = callbackForFinDiffFC(zc, cb, x, &f0, c0.data());
  if (recording) lagRow[n] = callbackLagrangian(cb, f0, c0.data(), zc->app_l);
  if (rc != 0) return passFailed(zc, rc == -502);

  const bool tracking = trackingOn(zc, best);
  if (tracking) {
    // The base values are copied to app_c and app_f first, since the offer reads them from there.
    std::copy(c0.data(), c0.data() + m, zc->app_c);
    zc->app_f = f0;
    offerBestPoint(zc, best, x, &zc->app_f, zc->app_c);
  }

  const FdColumns columns(zc, cb, residuals);
  FdPassShared shared;
  shared.cb = cb;
  shared.n = n;
  shared.m = m;
  shared.residuals = residuals;
  shared.tracking = tracking;
  shared.f0 = f0;
  shared.c0 = c0.data();
  shared.objGrad = objGrad;
  shared.jac = jac;
  shared.best = best;
  shared.columns = &columns;

  const int32_t threads = passThreads(zc);
  zc->findiffThreadsUsed = threads;
  // One thread skips the OpenMP region altogether, and an exception then travels up without being
  // stored.
  if (threads == 1) {
    serialPass(zc, shared, x);
  } else {
    parallelPass(zc, shared, x, threads);
  }
  if (shared.stop.load() != 0) return passFailed(zc, shared.evalError.load() != 0);
  return 1;
}

int finDiffGradients(ZV_context *zc, const double *x, double *objGrad, double *jac, FdBestPoint *best,
                     const void *) {
  if (zc->fdRecord == 1) {
    if (zc->fdSavedX != nullptr) std::copy(x, x + zc->app_n, zc->fdSavedX);
    if (zc->fdSavedLambda != nullptr) std::copy(zc->app_l, zc->app_l + zc->app_m, zc->fdSavedLambda);
  }
  ModelInstance *model = zc->model;
  if (model->fdGradientKinds == 0) return 0;
  const int32_t before = zc->nFCEvals;
  int32_t differenced = 0;
  for (int32_t k = 0; k < model->nCallbacks; ++k) {
    EvalCallback *cb = model->callbacks[k];
    if (cb->gradopt != CB_GRADOPT_FORWARD && cb->gradopt != CB_GRADOPT_CENTRAL) continue;
    ++differenced;
    if (computeFinDiffGACallback(zc, cb, x, objGrad, jac, best) == 0) return -1;
  }
  // The points are counted once although each callback evaluated them: two callbacks that raise
  // the count from 10 to 18 leave 10 + 8 / 2 = 14. A failed pass returns earlier and keeps the
  // full count.
  if (differenced > 1) zc->nFCEvals = before + (zc->nFCEvals - before) / differenced;
  return 0;
}

int callbackForGAFinDiff(ZV_context *zc, const double *x, const double *residuals, double *objGrad, double *jac,
                         FdBestPoint *best) {
  // The two calls signal failure differently: callbackForGA returns 0, finDiffGradients a nonzero
  // value. The differences come second because they are added to what the host routines left in
  // the arrays.
  if (callbackForGA(zc, x, objGrad, jac) == 0) return -1;
  if (finDiffGradients(zc, x, objGrad, jac, best, nullptr) != 0) return -1;
  // This product needs the complete residual Jacobian, so it has to follow both sources of
  // entries.
  if (evaluatesResiduals(zc)) {
    cooMatTransVec_64(zc, 0, zc->app_n, zc->rsd_n, zc->rsd_nnzJ, jac, zc->rsd_jacIndexRsds, zc->rsd_jacIndexVars,
                      residuals, objGrad);
  }
  return 0;
}
