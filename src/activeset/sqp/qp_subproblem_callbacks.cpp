// Callbacks of the nested QP instance of an SQP iteration: objective,
// gradient and Hessian of q(x) = 1/2 x'Hx + c'x from the QP record, the
// new-point callback that convexifies H while the nested solve meets
// negative curvature, and the log writer. A wrong request type, a missing
// record or an outer hessopt the QP cannot be formed with gives -500, a
// stop requested for the outer solve -504.
#include <algorithm>
#include <cstdio>

#include "activeset/active_set_state.h"
#include "activeset/quasinewton/lbfgs.h"
#include "activeset/sqp/qp_subproblem.h"
#include "eval/run_limits.h"
#include "interior/state/barrier_state.h"
#include "linalg/sparse_products.h"
#include "output/message.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr int kFailed = -500;
constexpr int kStop = -504;
constexpr int32_t kFeasibilityPhase = 2;
constexpr int32_t kEqpNegativeCurvature = 3;
constexpr double kSmallError = 1e-3;
constexpr double kTinyShift = 1e-15;
constexpr double kRestartShift = 1e-4;
constexpr double kShiftGrowth = 6.0;
constexpr double kShiftCut = 0.1;
constexpr int32_t kMaxOscillations = 6;
constexpr const char *kHessoptNotBuilt = "ERROR: THIS SQP HESSOPT NOT YET IMPLEMENTED!!!\n";

QpSubproblemRecord *recordOf(void *userParams) { return static_cast<QpSubproblemRecord *>(userParams); }

// The host stopped the outer solve, or the run the outer context belongs to.
bool stopRequested(const ZV_context *outer) {
  if (outer->runStopRequested != 0) return true;
  const bool runClone = outer->isMultistartRun != 0 || outer->isMultiAlgRun != 0 || outer->isTunerRun != 0;
  return runClone && outer->runControl != nullptr && runStopRequestedOf(runOwner(outer->runControl));
}

// An outer Hessian the QP can be formed with: stored, quasi-Newton or L-BFGS.
bool hessoptSupported(ZV_context *outer) {
  const int32_t h = outer->resolvedHessopt;
  if (h != ZV_HESSOPT_PRODUCT && h != ZV_HESSOPT_PRODUCT_FINDIFF) return true;
  logMessage(outer, "%s", kHessoptNotBuilt);
  return false;
}

// The checks every evaluation callback starts with; 0 to go on.
int checkRequest(const QpSubproblemRecord *r, const EvalRequest *request, bool typeOk, const char *name) {
  if (!typeOk) {
    std::printf("*** %s incorrectly called with eval type %d\n", name, request->evalType);
    return kFailed;
  }
  if (r == nullptr || r->outer == nullptr) return kFailed;
  if (stopRequested(r->outer)) return kStop;
  return hessoptSupported(r->outer) ? 0 : kFailed;
}

// t := H x of the QP: the stored triplets, or the L-BFGS product on the step
// columns; 0 in the feasibility phase and on the elastic columns.
void qpHessianTimes(const QpSubproblemRecord &r, const double *x, double *t) {
  ZV_context *zc = r.outer;
  std::fill(t, t + r.nCols, 0.0);
  if (feasibilityPhase(zc)) return;
  if (zc->resolvedHessopt == ZV_HESSOPT_LBFGS) {
    const int32_t n = std::min(zc->pre_n, r.nCols);
    if (zc->lbfgsMemory == nullptr) {
      std::copy(x, x + n, t);
    } else {
      lbfgsHessVecProduct(zc, *zc->lbfgsMemory, n, x, t);
    }
    return;
  }
  if (r.nnzH > 0) cooSymMatVec(zc, 0, r.nCols, r.nnzH, r.hessValues, r.hessFirst, r.hessSecond, x, t);
}

double qpObjective(const QpSubproblemRecord &r, const double *x, const double *t) {
  double q = 0.0;
  for (int32_t j = 0; j < r.nCols; ++j) q += (0.5 * t[j] + r.c[j]) * x[j];
  return q;
}

// Negative curvature seen by the nested solve at its current iterate.
bool nonConvexitySignal(const ZV_context *sub) {
  if (sub->resolvedAlgorithm == ZV_ALG_BAR_DIRECT) {
    return sub->barrierState != nullptr && sub->barrierState->hessShift > 0.0;
  }
  if (sub->resolvedAlgorithm == ZV_ALG_ACT_CG) {
    return sub->activeSetState != nullptr && sub->activeSetState->eqpStatus == kEqpNegativeCurvature;
  }
  return false;
}

// The next shift, or false when the shift is left as it is.
bool updateShift(ZV_context *outer, bool signal) {
  ActiveSetState &as = *outer->activeSetState;
  SqpQpData &s = as.sqp;
  double &delta = s.shift;
  if (signal) {
    const double e = std::max(as.feasError, as.optError);
    if (e < kSmallError && s.shiftOscillations == 0) {
      delta = std::max(e, kTinyShift);
    } else {
      delta = delta <= kTinyShift ? kRestartShift : kShiftGrowth * delta;
    }
    if (s.shiftDecreased != 0) s.shiftOscillations += 1;
    s.shiftDecreased = 0;
    return true;
  }
  if (delta <= 0.0 || s.shiftOscillations > kMaxOscillations) {
    s.shiftDecreased = 0;
    return false;
  }
  delta *= kShiftCut;
  s.shiftDecreased = 1;
  return true;
}

}  // namespace

bool feasibilityPhase(const ZV_context *outer) { return outer->activeSetState->steeringPhase == kFeasibilityPhase; }

int callbackEvalFC(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  QpSubproblemRecord *r = recordOf(userParams);
  if (const int rc = checkRequest(r, request, request->evalType == EVALFC, "callbackEvalFC")) return rc;
  r->outer->activeSetState->loop.evalOk = 1;
  if (r->work.size() < static_cast<size_t>(r->nCols)) return kFailed;
  qpHessianTimes(*r, request->x, r->work.data());
  *result->obj = qpObjective(*r, request->x, r->work.data());
  return 0;
}

int callbackEvalGA(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  QpSubproblemRecord *r = recordOf(userParams);
  if (const int rc = checkRequest(r, request, request->evalType == EVALGA, "callbackEvalGA")) return rc;
  qpHessianTimes(*r, request->x, result->objGrad);
  for (int32_t j = 0; j < r->nCols; ++j) result->objGrad[j] += r->c[j];
  return 0;
}

int callbackEvalH(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  QpSubproblemRecord *r = recordOf(userParams);
  const int type = request->evalType;
  const bool typeOk = type == EVALH || type == EVALH_NO_F || type == EVALHV || type == EVALHV_NO_F;
  if (const int rc = checkRequest(r, request, typeOk, "callbackEvalH")) return rc;
  const double sigma = request->sigma != nullptr ? *request->sigma : 1.0;
  switch (type) {
    case EVALH:
      for (int64_t k = 0; k < r->nnzH; ++k) result->hess[k] = sigma * r->hessValues[k];
      return 0;
    case EVALH_NO_F: std::fill(result->hess, result->hess + r->nnzH, 0.0); return 0;
    case EVALHV:
      if (r->outer->resolvedHessopt != ZV_HESSOPT_LBFGS) {
        logMessage(r->outer, "%s", kHessoptNotBuilt);
        return kFailed;
      }
      qpHessianTimes(*r, request->vec, result->hessVec);
      for (int32_t j = 0; j < r->nCols; ++j) result->hessVec[j] *= sigma;
      return 0;
    default: std::fill(result->hessVec, result->hessVec + r->nCols, 0.0); return 0;
  }
}

int qpNewPointCallback(ZV_context_ptr sub, const double *, const double *, void *userParams) {
  QpSubproblemRecord *r = recordOf(userParams);
  if (r == nullptr || r->outer == nullptr) return kFailed;
  ZV_context *outer = r->outer;
  const int32_t savedCode = outer->returnCode, savedState = outer->solveState;
  if (stopRequested(outer)) return kStop;
  const int32_t hessopt = outer->resolvedHessopt;
  if (hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_LBFGS || feasibilityPhase(outer)) return 0;
  if (updateShift(outer, nonConvexitySignal(sub))) {
    const SqpQpData &s = outer->activeSetState->sqp;
    for (int64_t k = 0; k < s.baseHessNnz && k < r->nnzH; ++k) {
      if (r->hessFirst[k] == r->hessSecond[k]) r->hessValues[k] = s.hessValues[k] + s.shift;
    }
  }
  // The nested solver evaluates its objective and gradient again after this
  // routine, so the shifted QP takes effect from the current iterate on.
  outer->returnCode = savedCode;
  outer->solveState = savedState;
  return savedCode == kStop ? kStop : 0;
}

int qpLogCallback(const char *text, void *userParams) {
  const QpSubproblemRecord *r = recordOf(userParams);
  if (r == nullptr || r->log == nullptr || r->outer->options.outlev == 0) return 0;
  std::fputs(text, r->log);
  std::fflush(r->log);
  return 0;
}
