/*
 * Evaluates objective, constraints, gradients and Hessians by running the host's callbacks first
 * and adding the model's own terms on top. The host steps clear or preload the output arrays, and
 * the term adders then accumulate into them, so that order must be kept. Function values pass
 * through hostStepFC, the term adders, evalLimitFC and finishFC, while derivative failures go to
 * the two report functions. With eval_fcga, the function callback also fills gradient buffers in
 * the context, which hostStepGA later copies out instead of calling the host. Failures reach the
 * caller through returnCode, solveState and fcEvalOk as well as the return value.
 */
#include "eval/app_evaluations.h"

#include <omp.h>

#include <algorithm>

#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "context/call_checks.h"
#include "eval/eval_protocol.h"
#include "eval/host_step.h"
#include "eval/invokers.h"
#include "eval/run_limits.h"
#include "linalg/work_array.h"
#include "linalg/sparse_ata.h"
#include "linalg/timers.h"
#include "output/message.h"

// Decides whether host routines must run one at a time. Any concurrent_evals setting other than NO
// rules it out; otherwise an active parallel region, a root with several threads or an integer
// model each suffices.
bool serializeHostRoutines(const ZV_context *zc) {
  if (zc->options.concurrent_evals != ZV_CONCURRENT_EVALS_NO) return false;
  // The calling pass itself runs on several threads (the finite differences
  // with their own thread count, for one).
  if (omp_in_parallel() != 0) return true;
  // A context without a rootContext is its own root. Thread count and model kind are read there,
  // so a sub-context follows its root.
  const ZV_context *root = zc->rootContext != nullptr ? zc->rootContext : zc;
  return root->threadsInUse > 1 || root->integerModel != 0;
}

namespace {

constexpr int kRoutineFailure = -500;

// The failure of a derivative routine: a stop stays a stop and is not an
// error; -502 stays -502, anything else becomes -500.
void reportDerivativeFailure(ZV_context *zc, int code, const char *routine, const char *what, bool noProgress) {
  // Every derivative failure ends the solve, including -502, whereas finishFC leaves solveState
  // alone for that code.
  zc->solveState = SOLVE_STATE_DONE;
  if (code == -504) {
    zc->returnCode = -504;
    return;
  }
  logMessage(zc, "ERROR: User routine for %s returned %d.\n", routine, code);
  logMessage(zc, "       Could not evaluate %s at the current point.\n", what);
  if (noProgress) logMessage(zc, "       No further progress can be made.\n");
  zc->returnCode = code == -502 ? -502 : kRoutineFailure;
}

}  // namespace

void reportGradientFailure(ZV_context *zc, int code) {
  reportDerivativeFailure(zc, code, "grad_callback", "first derivatives", false);
}

void reportHessianFailure(ZV_context *zc, int code) {
  reportDerivativeFailure(zc, code, "hess_callback", "second derivatives", true);
}

namespace {

void debugRequest(ZV_context *zc, const char *request) {
  if (zc->options.debug != ZV_DEBUG_EXECUTION) return;
  logMessage(zc, "--- Debug: calling back, requesting %s\n", request);
}

// Runs the host step of one evaluation timed in `slot`, under the "evals" rule.
template <typename Step>
int timedHostStep(ZV_context *zc, int slot, Step step) {
  // The clock starts before runHostStep, so any wait for a serialised call counts towards the
  // slot. The checksum object lives until the function returns and thus spans the whole host call.
  timerStart(zc->timers, slot);
  const CallbackChecksum watch(zc);
  const int code = runHostStep(serializeHostRoutines(zc), step);
  timerAccumulate(zc->timers, slot);
  return code;
}

// Adds the model's structure parts, timed in the model-terms slot.
template <typename Add>
void addModelTerms(ZV_context *zc, Add add) {
  timerStart(zc->timers, TIMER_SLOT_MODEL_TERMS);
  add();
  timerAccumulate(zc->timers, TIMER_SLOT_MODEL_TERMS);
}

int64_t jacobianLength(const ZV_context *zc) { return evaluatesResiduals(zc) ? zc->rsd_nnzJ : zc->app_nnzJ; }

// The eval_fcga buffers at the current sizes, made on first use.
void sizeFcgaBuffers(ZV_context *zc) {
  // The length is at least 1, so a model without variables or Jacobian entries does not request an
  // empty buffer.
  allocDoubles(zc, &zc->fcgaObjGrad, static_cast<uint64_t>(std::max<int32_t>(zc->app_n, 1)));
  allocDoubles(zc, &zc->fcgaJac, static_cast<uint64_t>(std::max<int64_t>(jacobianLength(zc), 1)));
}

}  // namespace

void addLinearTermsFC(ZV_context *zc, const double *x, double *f, double *c) {
  const ModelInstance *model = zc->model;
  addModelTerms(zc, [&] {
    *f += *model->cste;
    if (zc->app_cConstants != nullptr) {
      for (int32_t i = 0; i < zc->app_m; ++i) c[i] += zc->app_cConstants[i];
    }
    evalLinearFC(model->linear, x, f, c);
  });
}

void addModelTermsFC(ZV_context *zc, const double *x, double *f, double *c, int withLinear) {
  const ModelInstance *model = zc->model;
  if (evaluatesResiduals(zc)) {
    // For least squares the residuals must be complete before they are squared, so constants and
    // linear parts come first. The objective is then overwritten, not added to: residuals 3 and 4
    // give 0.5 * 25 = 12.5. withLinear has no effect on this branch.
    addModelTerms(zc, [&] {
      if (zc->rsd_constants != nullptr) {
        for (int32_t i = 0; i < zc->rsd_n; ++i) c[i] += zc->rsd_constants[i];
      }
      evalLinearRsd(model->linear, x, c);
      double sum = 0.0;
      for (int32_t i = 0; i < zc->rsd_n; ++i) sum += c[i] * c[i];
      *f = 0.5 * sum;
    });
    return;
  }
  // addLinearTermsFC times itself in the model-terms slot, so it is called ahead of the block
  // below and not inside it, where the same timer would be started twice.
  if (withLinear != 0) addLinearTermsFC(zc, x, f, c);
  addModelTerms(zc, [&] {
    evalQuadraticFC(model->quadratic, x, f, c);
    evalL2NormFC(zc, model->nL2Norms, model->l2Norms, x, c);
  });
}

int finishFC(ZV_context *zc, int code) {
  if (code >= 0) return 0;
  switch (code) {
    case -504:
      zc->solveState = SOLVE_STATE_DONE;
      zc->returnCode = -504;
      break;
    case -401:
    case -402:
    case -411:
    case -412:
      // These codes are stored and returned, but solveState is not touched here.
      zc->returnCode = code;
      break;
    case -502:
      if (zc->options.debug == ZV_DEBUG_PROBLEM) {
        logMessage(zc, "WARNING: Evaluation error occurred in user routine for func_callback.\n");
      }
      // An evaluation error leaves returnCode and solveState as they are; the cleared flag and the
      // returned -502 tell the caller that this point is unusable.
      zc->fcEvalOk = 0;
      break;
    default:
      // The message names the routine's own code; the evaluation fails with -500.
      logMessage(zc, "ERROR: User routine for func_callback returned %d.\n", code);
      logMessage(zc, "       Could not evaluate objective or constraints at the current point.\n");
      zc->solveState = SOLVE_STATE_DONE;
      zc->returnCode = kRoutineFailure;
      return kRoutineFailure;
  }
  return code;
}

namespace {

const char *hessianRequestName(int type) {
  switch (type) {
    case EVALH: return "EVALH";
    case EVALHV: return "EVALHV";
    case EVALH_NO_F: return "EVALH_NO_F";
    default: return "EVALHV_NO_F";
  }
}

// J^T J from the current residual-Jacobian values on the Hessian pattern of
// the Gauss-Newton structure; nothing to do when J^T J is only applied
// through products.
int gaussNewtonHessian(ZV_context *zc, double *hess) {
  if (zc->gnByProducts != 0) return 1;
  // The result starts as a failure, so a missing permutation ends in the error branch just like a
  // nonzero code from sparseAtA.
  int result = -1;
  if (zc->rsdJacCsrPerm != nullptr) {
    // Reorders the Jacobian values into row order: a permutation {2, 0, 1} puts rsd_jac[2] first.
    // The values are those of the last residual Jacobian stored in the context, so it has to be
    // evaluated at the wanted point beforehand.
    for (int64_t k = 0; k < zc->rsd_nnzJ; ++k) zc->rsdJacCsrValues[k] = zc->rsd_jac[zc->rsdJacCsrPerm[k]];
    result = sparseAtA(zc, 1, zc->rsd_n, zc->app_n, zc->rsd_nnzJ, zc->rsdJacCsrValues, zc->rsdJacCsrRowStart,
                       nullptr, zc->rsdJacCsrCols64, nullptr, nullptr, nullptr, nullptr, hess);
  }
  if (result == 0) {
    ++zc->nGNHEvals;
    return 1;
  }
  logMessage(zc, "ERROR: Could not evaluate Gauss-Newton Hessian at the current point.\n");
  logMessage(zc, "       No further progress can be made.\n");
  zc->solveState = SOLVE_STATE_DONE;
  zc->returnCode = -502;
  return 0;
}

}  // namespace

int hostStepFC(ZV_context *zc, const double *x, double *f, double *c) {
  ModelInstance *model = zc->model;
  const bool residuals = evaluatesResiduals(zc);
  const bool fcga = zc->options.eval_fcga == ZV_EVAL_FCGA_YES;
  // Set afresh for each evaluation, so an earlier -502 does not linger; finishFC clears it again
  // on failure.
  zc->fcEvalOk = 1;
  *f = 0.0;
  std::fill(c, c + (residuals ? zc->rsd_n : zc->app_m), 0.0);
  if (fcga) {
    sizeFcgaBuffers(zc);
    std::fill(zc->fcgaObjGrad, zc->fcgaObjGrad + zc->app_n, 0.0);
    std::fill(zc->fcgaJac, zc->fcgaJac + jacobianLength(zc), 0.0);
  }
  // Without callbacks the zeroed outputs are already the host's share, and nothing is counted.
  if (model->nCallbacks == 0) return 0;
  debugRequest(zc, "EVALFC");
  int code = timedHostStep(zc, TIMER_SLOT_FUNC_CALLBACKS, [&] {
    return residuals ? invokeRsdCallback(zc, model, x, c)
                     : invokeFuncCallback(zc, model, x, f, c, zc->fcgaObjGrad, zc->fcgaJac);
  });
#pragma omp critical(counts_and_timer)
  {
    // Evaluations may run on several threads at once, so the shared timer total and counters are
    // updated inside the named critical section.
    updateCallbackTotal(zc->timers);
    ++zc->nFCEvals;
    ++zc->runFCEvals;
    // The gradient evaluation is counted here because hostStepGA returns before its own counters
    // under eval_fcga.
    if (fcga) ++zc->nGAEvals;
  }
  return checkFiniteFC(zc, f, c, code);
}

// A model without callbacks leaves its code unchanged, so the evaluation limit cannot stop it.
int evalLimitFC(ZV_context *zc, int code) { return zc->model->nCallbacks > 0 ? checkMaxFevals(zc, code) : code; }

int callbackForFC(ZV_context *zc, int includeModelTerms, const double *x, double *f, double *c,
                  const void *runControl) {
  // The stop limits are checked before any output is written, so on this return f and c keep their
  // previous contents.
  if (const int rc = checkStopLimits(zc, runControl)) {
    zc->solveState = SOLVE_STATE_DONE;
    zc->returnCode = rc;
    return rc;
  }
  const int code = hostStepFC(zc, x, f, c);
  if (code == 0 && includeModelTerms != 0) addModelTermsFC(zc, x, f, c, 1);
  return finishFC(zc, evalLimitFC(zc, code));
}

int hostStepGA(ZV_context *zc, const double *x, double *objGrad, double *jac) {
  ModelInstance *model = zc->model;
  const bool residuals = evaluatesResiduals(zc);
  const bool fcga = zc->options.eval_fcga == ZV_EVAL_FCGA_YES;
  const int32_t n = zc->app_n;
  const int64_t nnz = jacobianLength(zc);
  if (fcga) {
    sizeFcgaBuffers(zc);
    // The buffers hold what the latest hostStepFC collected, so that call must have been made at
    // the same x. Copying keeps later model terms out of the buffers.
    std::copy(zc->fcgaObjGrad, zc->fcgaObjGrad + n, objGrad);
    std::copy(zc->fcgaJac, zc->fcgaJac + nnz, jac);
  } else {
    std::fill(objGrad, objGrad + n, 0.0);
    std::fill(jac, jac + nnz, 0.0);
  }
  if (model->nCallbacks == 0 || model->anyExactGradient == 0 || fcga) return 0;
  debugRequest(zc, "EVALGA");
  const int code = timedHostStep(zc, TIMER_SLOT_GRAD_CALLBACKS, [&] {
    return residuals ? invokeRsdJacCallback(zc, model, x, jac) : invokeGradCallback(zc, model, x, objGrad, jac);
  });
  updateCallbackTotal(zc->timers);
  // Gradients the user builds by finite differences are charged as function evaluations: with n =
  // 10, forward differences add 10 and central differences 20.
  switch (zc->options.gradopt) {
    case ZV_GRADOPT_EXACT: ++zc->nGAEvals; break;
    case ZV_GRADOPT_USER_FORWARD: zc->nFCEvals += n; break;
    case ZV_GRADOPT_USER_CENTRAL: zc->nFCEvals += 2 * n; break;
    default: break;
  }
  return code;
}

void addModelTermsGA(ZV_context *zc, const double *x, double *objGrad, double *jac, int withLinear) {
  const ModelInstance *model = zc->model;
  addModelTerms(zc, [&] {
    if (evaluatesResiduals(zc)) {
      evalLinearRsdJac(model->linear, jac);
      return;
    }
    if (withLinear != 0) evalLinearGA(model->linear, objGrad, jac);
    evalQuadraticGA(model->quadratic, x, objGrad, jac);
  });
}

int callbackForGA(ZV_context *zc, const double *x, double *objGrad, double *jac) {
  const int code = hostStepGA(zc, x, objGrad, jac);
  // On failure the model terms are not added, so the arrays hold no complete derivatives and must
  // not be used.
  if (code < 0) {
    reportGradientFailure(zc, code);
    return 0;
  }
  addModelTermsGA(zc, x, objGrad, jac, 1);
  return 1;
}

int callbackForH(ZV_context *zc, int type, const double *x, const double *lambda, double *hess, double *vec) {
  const int32_t hessopt = zc->resolvedHessopt;
  if (hessopt == HESSOPT_GAUSS_NEWTON) return gaussNewtonHessian(zc, hess);
  // In the remaining Hessian modes there is nothing to evaluate here, so success is reported with
  // hess and vec untouched.
  if (hessopt != ZV_HESSOPT_EXACT && hessopt != ZV_HESSOPT_PRODUCT) return 1;
  ModelInstance *model = zc->model;
  const int32_t n = zc->app_n;
  // The NO_F types drop the objective from the host's Hessian through a zero factor;
  // evalQuadraticH receives the type itself instead.
  const double sigma = type == EVALH_NO_F || type == EVALHV_NO_F ? 0.0 : 1.0;
  // The vector is read before the product overwrites it.
  WorkArray<double> v(zc, hessopt == ZV_HESSOPT_PRODUCT ? n : 0);
  // The mode, not type, decides which output is cleared, so callers must pair EVALH types with
  // exact mode and EVALHV types with product mode.
  if (hessopt == ZV_HESSOPT_EXACT) {
    std::fill(hess, hess + zc->app_nnzH, 0.0);
  } else {
    std::copy(vec, vec + n, v.data());
    std::fill(vec, vec + n, 0.0);
  }
  int code = 0;
  if (model->nCallbacks > 0) {
    debugRequest(zc, hessianRequestName(type));
    code = timedHostStep(zc, TIMER_SLOT_HESS_CALLBACKS, [&] {
      return invokeHessCallback(zc, model, type, x, lambda, &sigma, v.data(), hess, vec);
    });
    updateCallbackTotal(zc->timers);
    if (type == EVALH || type == EVALH_NO_F) {
      ++zc->nHEvals;
    } else {
      ++zc->nHVEvals;
    }
  }
  if (code < 0) {
    reportHessianFailure(zc, code);
    return 0;
  }
  addModelTerms(zc, [&] { evalQuadraticH(model->quadratic, type, lambda, v.data(), hess, vec); });
  return 1;
}

int invokeNewptCallback(ZV_context *zc, ZV_context *hostZc, const double *x, const double *lambda) {
  if (zc->newptCallback == nullptr) return 1;
  if (zc->options.debug == ZV_DEBUG_EXECUTION) {
    logMessage(zc, "--- Debug: calling back, requesting user NEWPOINT routine\n");
  }
  const auto call = [&] { return zc->newptCallback(hostZc, x, lambda, zc->newptUserParams); };
  // The host's routine (the one of the family's root, which clones inherit)
  // obeys concurrent_evals; a routine the library set on its own sub-problem
  // serialises what it calls of the host itself.
  const ZV_context *root = zc->rootContext != nullptr ? zc->rootContext : zc;
  // A root compares equal to itself, so its own routine always takes the runHostStep path.
  const bool hostRoutine = zc->newptCallback == root->newptCallback;
  const CallbackChecksum watch(zc);
  const int code = hostRoutine ? runHostStep(serializeHostRoutines(zc), call) : call();
  if (code >= 0) return 1;
  zc->solveState = SOLVE_STATE_DONE;
  if (code == -504) {
    if (zc->options.debug == ZV_DEBUG_PROBLEM) {
      logMessage(zc, "\nEXIT: User routine for newptCallback returned %d.\n", code);
    }
    zc->returnCode = -504;
  } else {
    logMessage(zc, "ERROR: User routine for newptCallback returned %d.\n", code);
    logMessage(zc, "       User's newpoint operation failed.\n");
    // Every negative code except -504 becomes -500 here, even -502, which the derivative reports
    // would keep.
    zc->returnCode = -500;
  }
  return 0;
}
