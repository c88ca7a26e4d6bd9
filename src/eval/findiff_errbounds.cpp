// The finite-difference termination test and the error bounds it reads.
#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "context/api_guard.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_eval.h"
#include "eval/findiff_noise.h"
#include "eval/findiff_step.h"
#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"
#include "solve/optimality.h"

namespace {

// The bounds are computed when a stall counter has just reached this count;
// a run whose counters passed it without a computation (infeasible
// iterates, or g below optErr at the count) waits for a fresh stall.
constexpr int32_t kStallsForBounds = 2;

// The objective's scale factor while problem scaling is active and the
// factor is not 1, else 1.
double objectiveScale(const ZV_context *zc) {
  if (zc->options.scale == ZV_SCALE_NEVER || zc->scaleFactors == nullptr) return 1.0;
  // The objective's factor is stored at index pre_m, right after the indices of the presolved
  // constraints.
  const double factor = zc->scaleFactors[zc->pre_m];
  return std::fabs(factor - 1.0) >= DBL_EPSILON ? factor : 1.0;
}

// The largest entry of the application problem's Lagrangian gradient.
double lagrangianGradientNormApp(ZV_context *zc) {
  WorkArray<double> g(zc, zc->app_n);
  return lagrangianGradientNorm(zc->app_n, zc->app_m, zc->app_nnzJ, zc->app_jacIndexCons, zc->app_jacIndexVars,
                                zc->app_jac, zc->app_objGrad, zc->app_l, g.data());
}

bool differencedBy(const EvalCallback *cb, int32_t i) {
  // A missing mask means that every variable belongs to the callback.
  return cb->gradopt != CB_GRADOPT_EXACT && (cb->varMask == nullptr || cb->varMask[i] != 0);
}

bool farApart(double a, double b) { return std::fabs(a - b) > 10.0 * std::max(std::fabs(a), std::fabs(b)); }

// The callback's Lagrangian at x.
int lagrangianAt(ZV_context *zc, EvalCallback *cb, const double *x, const double *lambda, double *values,
                 double *lag) {
  double f = 0.0;
  const int rc = callbackForFinDiffFC(zc, cb, x, &f, values);
  // The Lagrangian is written only when the callback succeeds; on a nonzero code the caller's
  // value stays as it was.
  if (rc == 0) *lag = callbackLagrangian(cb, f, values, lambda);
  return rc;
}

// The same at x + step e_i; x is restored.
int lagrangianAtStep(ZV_context *zc, EvalCallback *cb, double *x, int32_t i, double step, const double *lambda,
                     double *values, double *lag) {
  // The saved value is put back instead of subtracting the step, which could leave a rounding
  // error in x. This also happens when the callback returns a nonzero code.
  const double xi = x[i];
  x[i] = xi + step;
  const int rc = lagrangianAt(zc, cb, x, lambda, values, lag);
  x[i] = xi;
  return rc;
}

// A copy of the point and the value work space of one thread.
struct BoundWork {
  // Each thread needs its own point because lagrangianAtStep changes x[i] during the callback.
  BoundWork(ZV_context *zc, const double *x) : point(zc, zc->app_n), values(zc, fdValueCount(zc)) {
    std::copy(x, x + zc->app_n, point.data());
  }
  WorkArray<double> point;
  WorkArray<double> values;
};

// Runs bound(i, x copy, values) for every variable over the threads of a
// default team; the first failing variable's result decides.
template <typename Bound>
int boundsInParallel(ZV_context *zc, const double *x, Bound bound) {
  const int32_t n = zc->app_n;
  // Results are kept per variable and scanned in index order after the loop, so the returned code
  // does not depend on which thread finished first. All variables are processed even if one fails.
  WorkArray<int32_t> results(zc, n);
  const int threads = omp_get_max_threads();
  std::vector<std::unique_ptr<BoundWork>> works;
  for (int t = 0; t < threads; ++t) works.push_back(std::make_unique<BoundWork>(zc, x));
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    const ContextServingScope serving(zc);
    BoundWork &work = *works[omp_get_thread_num()];
#pragma omp for schedule(static)
    for (int32_t i = 0; i < n; ++i) {
      // An exception must not leave an OpenMP region, so one is stored under the critical section
      // and rethrown once the threads have joined.
      try {
        results[i] = bound(i, work.point.data(), work.values.data());
      } catch (...) {
#pragma omp critical(findiff_failure)
        if (!failure) failure = std::current_exception();
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
  for (int32_t i = 0; i < n; ++i) {
    if (results[i] != 0) return results[i];
  }
  return 0;
}

// The serial form shares one work space and stops at the first nonzero result, leaving the bounds
// of later variables uncomputed.
template <typename Bound>
int boundsInOrder(ZV_context *zc, const double *x, Bound bound) {
  BoundWork work(zc, x);
  for (int32_t i = 0; i < zc->app_n; ++i) {
    if (const int rc = bound(i, work.point.data(), work.values.data())) return rc;
  }
  return 0;
}

// First finds each differenced callback's Lagrangian at x itself, then bounds the error variable
// by variable. The threads do not collide in fdErrBounds, as each i is handled by one thread.
int errorBounds(ZV_context *zc, const double *x, const double *lambda) {
  const int32_t n = zc->app_n;
  ModelInstance *model = zc->model;
  const int32_t callbacks = model->nCallbacks;
  const bool recorded = zc->options.gradopt == ZV_GRADOPT_FORWARD && zc->fdLagValues != nullptr;
  WorkArray<double> lagBase(zc, callbacks);
  {
    WorkArray<double> values(zc, fdValueCount(zc));
    for (int32_t k = 0; k < callbacks; ++k) {
      EvalCallback *cb = model->callbacks[k];
      // The entry of an exact callback stays unset; fdErrorBoundVar passes over such callbacks
      // before reading it.
      if (cb->gradopt == CB_GRADOPT_EXACT) continue;
      if (recorded) {
        // Each callback has n + 1 recorded values: one per stepped variable, then the one at the
        // base point. With n = 3 and nId = 1 they fill places 4 to 7, and 7 is the base value.
        lagBase[cb->nId] = zc->fdLagValues[int64_t{cb->nId} * (n + 1) + n];
      } else if (const int rc = lagrangianAt(zc, cb, x, lambda, values.data(), &lagBase[cb->nId])) {
        return rc;
      }
    }
  }
  auto bound = [&](int32_t i, double *point, double *values) {
    return fdErrorBoundVar(zc, point, lambda, lagBase.data(), i, callbacks, values);
  };
  return zc->options.concurrent_evals == ZV_CONCURRENT_EVALS_YES ? boundsInParallel(zc, x, bound)
                                                                 : boundsInOrder(zc, x, bound);
}

}  // namespace

// Adds up, over the callbacks that difference variable i, a bound on the error of a difference
// quotient. The second derivative along i is estimated from the Lagrangian at x, x + delta and x -
// delta. With forward differences the recorded step and stepped value are taken up; otherwise the
// step is computed afresh.
int fdErrorBoundVar(ZV_context *zc, double *x, const double *lambda, const double *lagBase, int32_t i,
                    int32_t numCallbacks, double *values) {
  const double eps = zc->options.findiff_estnoise == ZV_FINDIFF_ESTNOISE_YES ? zc->fdRelErrBound : DBL_EPSILON;
  const double small = 0.01 * std::sqrt(eps);
  const int32_t n = zc->app_n;
  const bool recorded = zc->options.gradopt == ZV_GRADOPT_FORWARD;
  ModelInstance *model = zc->model;
  for (int32_t k = 0; k < numCallbacks; ++k) {
    EvalCallback *cb = model->callbacks[k];
    if (!differencedBy(cb, i)) continue;
    const double lb = lagBase[cb->nId];
    double h;
    double delta;
    double lp = 0.0;
    bool evaluate = true;
    if (recorded) {
      if (zc->fdStepsUsed == nullptr || zc->fdLagValues == nullptr) continue;
      h = zc->fdStepsUsed[int64_t{cb->nId} * n + i];
      if (h == 0.0) continue;  // this callback did not difference variable i
      lp = zc->fdLagValues[int64_t{cb->nId} * (n + 1) + i];
      if (10.0 * std::max(std::fabs(lb), std::fabs(lp)) > std::fabs(lb - lp)) {
        delta = h;
        evaluate = false;
      } else {
        delta = h > 0.0 ? std::min(0.1 * h, small) : std::max(0.1 * h, -small);
      }
    } else {
      h = fdStepSize(zc, cb, i, x, 1, 1);
      if (h == 0.0) continue;
      // Limits the size of the step to small but keeps its sign: with eps = 1e-8 small is 1e-6, so
      // h = -1e-5 gives delta = -1e-6.
      delta = h > 0.0 ? std::min(h, small) : std::max(h, -small);
    }
    if (evaluate) {
      if (const int rc = lagrangianAtStep(zc, cb, x, i, delta, lambda, values, &lp)) return rc;
    }
    if (farApart(lb, lp)) return 1;
    double lm = 0.0;
    if (const int rc = lagrangianAtStep(zc, cb, x, i, -delta, lambda, values, &lm)) return rc;
    if (farApart(lm, lb)) return 1;
    const double curvature = std::fabs(lp - 2.0 * lb + lm) / (delta * delta) * objectiveScale(zc);
    const double step = std::fabs(h);
    // The first part is the evaluation error, which grows as the step shrinks, and the second the
    // truncation error, which grows with it. With eps = 1e-16, step = 1e-8 and curvature 2 they
    // are 2e-8 and 1e-8, together 3e-8.
    zc->fdErrBounds[i] += 2.0 * eps / step + 0.5 * step * curvature;
  }
  return 0;
}

int computeFDErrorBounds(ZV_context *zc, const double *x, const double *lambda) {
  // Without usable bounds both stall counters restart, so terminateOnFDError does not ask again
  // until a new stall has built up.
  if (evaluatesResiduals(zc) || zc->returnCode == -502 || zc->fdErrBounds == nullptr) {
    zc->fdStallSteps = 0;
    zc->fdStallObj = 0;
    return 1;
  }
  // fdErrorBoundVar adds to these entries, so they must start from zero.
  std::fill(zc->fdErrBounds, zc->fdErrBounds + zc->app_n, 0.0);
  const int32_t before = zc->nFCEvals;
  const int rc = errorBounds(zc, x, lambda);
  if (rc == 0) {
    zc->fdErrBoundsReady = 1;
  } else {
    zc->fdRecord = 0;
  }
  const int32_t callbacks = zc->model->nCallbacks;
  // The rise of the counter is divided by the number of callbacks, so that one point counts once:
  // with 3 callbacks, a rise from 100 to 130 is stored as 110.
  if (callbacks > 1) zc->nFCEvals = before + (zc->nFCEvals - before) / callbacks;
  return rc;
}

// Works in two stages: the bounds are computed once a stall is seen, and while fdErrBoundsReady
// stays 1 later calls go straight to the test.
int terminateOnFDError(ZV_context *zc, double optTol, double optErr) {
  const double g = lagrangianGradientNormApp(zc) * objectiveScale(zc);
  if (zc->fdErrBoundsReady != 1) {
    if (zc->fdStallSteps != kStallsForBounds && zc->fdStallObj != kStallsForBounds) return 0;
    if (g < optErr) return 0;
    // The bounds belong to the saved point and multipliers, not to the current iterate. The return
    // code is not needed, because the ready flag is read below.
    computeFDErrorBounds(zc, zc->fdSavedX, zc->fdSavedLambda);
    zc->fdStallSteps = 0;
    zc->fdStallObj = 0;
    if (zc->fdErrBoundsReady != 1) return 0;
  }
  const double e = vecNormInf(zc, zc->app_n, zc->fdErrBounds, 1);
  // Stops when the error bound is at least half the tolerance and the gradient is within that half
  // plus the bound. With optTol = 1e-6, e = 6e-7 and optErr = 7e-7, g = 8e-7 passes since the
  // limit is 1.1e-6; with e = 4e-7 the answer is 0.
  return e >= 0.5 * optTol && g <= 0.5 * optTol + e && g >= optErr ? 1 : 0;
}
