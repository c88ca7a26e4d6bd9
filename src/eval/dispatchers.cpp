/*
 * Runs the host routines on the application arrays, adds the model's own terms, maps the result
 * into the presolved space, and last applies the sign of a maximisation and the scaling. For a
 * model without residuals that has zc->presolveLinearTerms, the linear parts stay out of the FC
 * and GA arrays during the mapping and are added afterwards to each space from its own
 * coefficients. The callbacks' linear coefficients sit in zc->evalLinearRecord, which the first GA
 * evaluation creates and FC evaluations read. evalFCGA chains FC and GA at one point; the Hessian
 * path stands apart.
 */
#include "eval/dispatchers.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "eval/app_evaluations.h"
#include "eval/findiff_gradients.h"
#include "eval/max_sign.h"
#include "eval/run_limits.h"
#include "context/scratch_array.h"
#include "linalg/sparse_products.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "presolve/problem/presolve_map.h"
#include "solve/problem_scaling.h"
#include "solve/var_predicates.h"

namespace {

// Stops the dispatch timer on every way out.
class DispatchTimer {
 public:
  explicit DispatchTimer(ZV_context *zc) : tb_(zc->timers) { timerStart(tb_, TIMER_SLOT_DISPATCH); }
  ~DispatchTimer() { timerAccumulate(tb_, TIMER_SLOT_DISPATCH); }
  DispatchTimer(const DispatchTimer &) = delete;
  DispatchTimer &operator=(const DispatchTimer &) = delete;

 private:
  TimerBlock *tb_;
};

bool scalingOn(const ZV_context *zc) { return zc->options.scale != ZV_SCALE_NEVER; }

int expandPoint(ZV_context *zc, int expand, double *x) {
  return expand != 0 && zc->presolveData != nullptr ? presolveExpandPoint(zc, zc->presolveData, x) : 0;
}

// The alg half is value-initialised to null pointers, so such a set must go with appOnly 1: the
// other paths read and write set.alg.
EvalArraySet appOnlySet(const EvalArrays &arrays) {
  EvalArraySet set{};
  set.app = arrays;
  return set;
}

// The callbacks' constant coefficients in (sign -1) or out (sign +1) of FC
// values: obj -= sign a_j x_j, c_i -= sign a x_j.
void shiftCallbackLinearFC(const ZV_context *zc, double sign, const double *x, double *f, double *c) {
  // The two signs undo each other: with a = 3, x = 2 and f = 10, sign +1 leaves 4 and sign -1
  // brings back 10. Before the first GA evaluation there is no record and the values stay as they
  // are. Residual models pass a null c, which skips the constraint part.
  const LinearTermList *list = zc->evalLinearRecord;
  if (list == nullptr) return;
  if (list->dense != nullptr) {
    for (int32_t j = 0; j < zc->app_n; ++j) *f -= sign * list->dense[j] * x[j];
  }
  if (c == nullptr) return;
  for (int64_t k = 0; k < list->count; ++k) c[list->conIndex[k]] -= sign * list->values[k] * x[list->varIndex[k]];
}

// At the first GA evaluation of the context: the nonzero first derivatives
// of the host routines on linear variables, kept as constant coefficients.
void recordCallbackLinearTerms(ZV_context *zc, const double *objGrad, const double *jac) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(LinearTermList));
  auto *list = static_cast<LinearTermList *>(block);
  // The record is hung on the context before anything is known to be kept, so even an empty one
  // marks the recording as done and removeCallbackLinearGA can read it without a null check.
  zc->evalLinearRecord = list;
  initLinearTerms(zc, list);
  if (evaluatesResiduals(zc)) return;
  auto kept = [&](double v, int32_t j) { return v != 0.0 && isLinearVar(zc, j) != 0; };
  int64_t count = 0;
  // The first pass counts and the second fills, so the arrays are sized once. Both use the same
  // test, which keeps e below count.
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) count += kept(jac[k], zc->app_jacIndexVars[k]) ? 1 : 0;
  if (count > 0) {
    if (zc->options.presolve_dbg > 0) {
      logMessage(zc, "Storing %d linear constraint coefficients from callbacks\n", static_cast<int>(count));
    }
    resizeLinearTerms(zc, list, count);
    int64_t e = 0;
    for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
      if (!kept(jac[k], zc->app_jacIndexVars[k])) continue;
      list->values[e] = jac[k];
      list->conIndex[e] = zc->app_jacIndexCons[k];
      list->varIndex[e] = zc->app_jacIndexVars[k];
      // The place in jac is kept beside row and column so that removeCallbackLinearGA can clear
      // the entry without a search.
      list->position[e] = k;
      ++e;
    }
  }
  int32_t nObj = 0;
  for (int32_t j = 0; j < zc->app_n; ++j) nObj += kept(objGrad[j], j) ? 1 : 0;
  if (nObj > 0) {
    allocDoubles(zc, &list->dense, static_cast<uint64_t>(zc->app_n) + 1);
    for (int32_t j = 0; j < zc->app_n; ++j) list->dense[j] = kept(objGrad[j], j) ? objGrad[j] : 0.0;
    if (zc->options.presolve_dbg > 0) logMessage(zc, "Found %d linear objective coefficients from callbacks\n", nObj);
  }
}

void removeCallbackLinearGA(const ZV_context *zc, double *objGrad, double *jac) {
  const LinearTermList *list = zc->evalLinearRecord;
  // Entries are set to zero rather than reduced by the recorded coefficient, which leaves no
  // rounding residue in the derivative of a linear variable.
  if (list->dense != nullptr) {
    for (int32_t j = 0; j < zc->app_n; ++j) {
      if (list->dense[j] != 0.0) objGrad[j] = 0.0;
    }
  }
  for (int64_t k = 0; k < list->count; ++k) jac[list->position[k]] = 0.0;
}

}  // namespace

int64_t ZvEvaluateFC(ZV_context *zc, const EvalArraySet &set, const void *runControl, int appOnly, int expand,
                     int transform) {
  zc->fcEvalOk = 1;
  // A reached limit ends the call before the timer starts and before the point is expanded or a
  // host routine runs, so the arrays keep their old contents and the count is 0.
  if (const int rc = checkStopLimits(zc, runControl)) {
    zc->solveState = SOLVE_STATE_DONE;
    zc->returnCode = rc;
    return packEvalResult(0, rc);
  }
  const DispatchTimer timer(zc);
  const EvalArrays &a = set.app;
  const bool residuals = evaluatesResiduals(zc);
  const PresolveLinearTerms *presolved = zc->presolveLinearTerms;
  int32_t count = expandPoint(zc, expand, a.x);
  const int code = hostStepFC(zc, a.x, a.obj, a.c);
  // The callbacks' linear part must leave before the mapping, because the presolved space gets its
  // linear terms from presolved->terms further down; left in, they would count twice there.
  if (presolved != nullptr) shiftCallbackLinearFC(zc, +1.0, a.x, a.obj, residuals ? nullptr : a.c);
  if (code != 0) {
    count += mapFCToPresolved(zc, set, appOnly, expand);
  } else {
    // The last argument is 1 when there are no presolved linear terms. Otherwise it is 0, and
    // addLinearTermsFC adds the model's linear part after the mapping.
    addModelTermsFC(zc, a.x, a.obj, a.c, presolved == nullptr ? 1 : 0);
    count += mapFCToPresolved(zc, set, appOnly, expand);
    if (presolved != nullptr) {
      if (!residuals) addLinearTermsFC(zc, a.x, a.obj, a.c);
      shiftCallbackLinearFC(zc, -1.0, a.x, a.obj, residuals ? nullptr : a.c);
      if (appOnly == 0) {
        const EvalArrays &b = set.alg;
        *b.obj += presolved->objConstant;
        // Without linear terms the scratch array is not needed. Otherwise s collects the objective
        // part and add the part of each presolved row, both added onto the mapped nonlinear
        // values.
        if (!residuals && (presolved->terms.count > 0 || presolved->terms.dense != nullptr)) {
          Scratch<double> add(zc, zc->pre_m);
          double s = 0.0;
          evalLinearTerms(zc, &presolved->terms, zc->pre_n, b.x, &s, add.get());
          *b.obj += s;
          for (int32_t i = 0; i < zc->pre_m; ++i) b.c[i] += add[i];
        }
      }
    }
  }
  // Sign and scaling touch the algorithm arrays alone; the application arrays keep the host's own
  // sense and units.
  if (transform != 0 && appOnly == 0) {
    if (zc->objGoal == 1) negateFCEval(zc, zc->pre_n, zc->pre_m, set.alg);
    if (scalingOn(zc)) scaleFCEval(zc, set.alg);
  }
  // The limit replaces the code only now, so the values stay complete.
  return packEvalResult(count, finishFC(zc, evalLimitFC(zc, code)));
}

// The steps depend on their order: host derivatives, recording and removal of linear entries,
// model terms, finite differences, mapping, linear terms for each space, then sign and scale. The
// high half of the result counts values changed by the expansion.
int64_t ZvEvaluateGA(ZV_context *zc, const EvalArraySet &set, const void *runControl, double *bestX, double *bestF,
                     double *bestC, int appOnly, int expand, int transform) {
  const DispatchTimer timer(zc);
  zc->gaEvalOk = 1;
  const EvalArrays &a = set.app;
  const bool residuals = evaluatesResiduals(zc);
  const PresolveLinearTerms *presolved = zc->presolveLinearTerms;
  const int32_t count = expandPoint(zc, expand, a.x);
  const int code = hostStepGA(zc, a.x, a.objGrad, a.jac);
  // This must see the host's values alone, so it runs before the linear entries are cleared,
  // before the model's terms are added and before the differences write into the same arrays.
  if (zc->evalLinearRecord == nullptr) recordCallbackLinearTerms(zc, a.objGrad, a.jac);
  if (presolved != nullptr) removeCallbackLinearGA(zc, a.objGrad, a.jac);
  if (code == 0) addModelTermsGA(zc, a.x, a.objGrad, a.jac, presolved == nullptr ? 1 : 0);
  // The differences of the callbacks with gradopt 2 or 3; a failure has
  // been reported there.
  FdBestPoint best{bestX, bestF, bestC, nullptr};
  // A failure here leaves at once with low half 0, so neither the mapping nor the transform is
  // done.
  if (finDiffGradients(zc, a.x, a.objGrad, a.jac, bestX != nullptr ? &best : nullptr, runControl) != 0) {
    return packEvalResult(count, 0);
  }
  // The gradient of a least-squares objective is formed as the transposed residual Jacobian times
  // the residuals. These are read from a.c, so a.c must already hold the residuals at this x.
  if (residuals) {
    cooMatTransVec_64(zc, 0, zc->app_n, zc->rsd_n, zc->rsd_nnzJ, a.jac, zc->rsd_jacIndexRsds, zc->rsd_jacIndexVars,
                      a.c, a.objGrad);
  }
  if (appOnly == 0) mapGAToPresolved(zc, set);
  // The mapping is done, so each space now gets its own constants: the presolved terms in b, and
  // the model's linear terms plus the recorded callback coefficients in a.
  if (code == 0 && !residuals && presolved != nullptr) {
    evalLinearGA(zc->model->linear, a.objGrad, a.jac);
    if (appOnly == 0) {
      const EvalArrays &b = set.alg;
      addLinearTermsGradient(zc, &presolved->terms, zc->pre_n, b.x, b.objGrad, b.jac);
    }
    addLinearTermsGradient(zc, zc->evalLinearRecord, zc->app_n, a.x, a.objGrad, a.jac);
  }
  if (transform != 0 && appOnly == 0) {
    if (zc->objGoal == 1) negateGAEval(zc, zc->pre_n, zc->pre_m, set.alg);
    if (scalingOn(zc)) scaleGAEval(zc, set.alg);
  }
  if (code < 0) {
    reportGradientFailure(zc, code);
    zc->gaEvalOk = 0;
    return packEvalResult(count, 0);
  }
  return packEvalResult(count, 1);
}

int ZvEvaluateH(ZV_context *zc, int type, const EvalArraySet &set, int appOnly) {
  const DispatchTimer timer(zc);
  const EvalArrays &a = set.app;
  const int ok = callbackForH(zc, type, a.x, a.lambda, a.hess, a.hessVec);
  // A failed Gauss-Newton Hessian ends the evaluation at once.
  if (ok == 0 && zc->resolvedHessopt == HESSOPT_GAUSS_NEWTON) return 0;
  // Other failures still map the arrays, and the 0 is returned afterwards.
  if (appOnly == 0) mapHEvalToPresolved(zc, set);
  return ok;
}

// Unlike FC and GA there is no transform switch: sign and scaling follow whenever the Hessian is
// mapped.
void mapHEvalToPresolved(ZV_context *zc, const EvalArraySet &set) {
  mapHToPresolved(zc, set);
  if (zc->objGoal == 1) negateHEval(zc, zc->pre_n, zc->pre_m, zc->pre_nnzH, set.alg);
  if (scalingOn(zc)) scaleHessianEval(zc, set.alg);
}

int ZvEvaluateAppFC(ZV_context *zc, const EvalArrays &arrays, const void *runControl, int expand) {
  return evalCode(ZvEvaluateFC(zc, appOnlySet(arrays), runControl, 1, expand, 0));
}

int ZvEvaluateAppH(ZV_context *zc, int type, const EvalArrays &arrays) {
  return ZvEvaluateH(zc, type, appOnlySet(arrays), 1);
}

int64_t evalFCGA(ZV_context *zc, const EvalArraySet &set, const void *runControl, int appOnly, int expand,
                 int doFC, int transform) {
  int32_t count = 0;
  if (doFC != 0) {
    const int64_t fc = ZvEvaluateFC(zc, set, runControl, appOnly, expand, transform);
    count = evalCount(fc);
    // A host code of -502 keeps a code of its own, so the caller can tell a point that cannot be
    // evaluated from other failures: code -502 with count 3 gives the pair (3, -2).
    if (evalCode(fc) == -502) return packEvalResult(count, -2);
    if (evalCode(fc) < 0) return packEvalResult(count, -1);
    // FC has already expanded x in place, so GA must not expand it again.
    expand = 0;
  }
  const int64_t ga = ZvEvaluateGA(zc, set, runControl, nullptr, nullptr, nullptr, appOnly, expand, transform);
  // GA reports success as 1 while this function reports it as 0, hence the inversion. The counts
  // of both evaluations are summed.
  return packEvalResult(count + evalCount(ga), evalCode(ga) == 0 ? -1 : 0);
}

int evalFCGAApp(ZV_context *zc, const EvalArrays &arrays, const void *runControl, int expand, int doFC) {
  return evalCode(evalFCGA(zc, appOnlySet(arrays), runControl, 1, expand, doFC, 0));
}

void printNoModelEvaluationError(ZV_context *zc) {
  logMessage(zc, "ERROR: The evaluation of a problem without ZV_ evaluation callbacks is not available in this\n");
  logMessage(zc, "       build of Zorvan.\n");
}
