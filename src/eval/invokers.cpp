/*
 * Calls the host's evaluation routines and adds their results into the caller's arrays. Each
 * invoker builds one EvalRequest and hands invokeAll a step that makes zeroed ResultArrays for a
 * callback, calls its routine and scatters the results with addAt through the callback's index
 * lists. HostCodeRank folds the codes into a single result once the loop has ended. The request is
 * shared by all callbacks of an invocation, so fields that differ between them are set anew before
 * each call. The outputs are only added to, so they must hold their starting values beforehand.
 */
#include "eval/invokers.h"

#include <omp.h>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "output/message.h"

namespace {

// The evaluation-limit codes, which the callers read as limits reached.
bool isLimitCode(int code) { return code == -401 || code == -402 || code == -411 || code == -412; }

// The fold of the host codes of one invocation. A failure keeps the first
// failing routine's own code, so that the message names it; a routine that
// returned a limit code counts as failing with -500.
class HostCodeRank {
 public:
  // Positive codes are ignored like 0, and an evaluation error does not occupy failure_, so a
  // failure that comes later still counts.
  void add(int code) {
    if (code == -504) {
      stop_ = true;
    } else if (code == -502) {
      evalError_ = true;
    } else if (code < 0 && failure_ == 0) {
      failure_ = isLimitCode(code) ? -500 : code;
    }
  }
  int result() const {
    // Codes -502 and then -411 fold to -500; a -504 from another routine would make the result
    // -504.
    if (stop_) return -504;
    if (failure_ != 0) return failure_;
    if (evalError_) return -502;
    return 0;
  }

 private:
  bool stop_ = false;
  bool evalError_ = false;
  int failure_ = 0;
};

// The zero-filled result arrays of one callback call, released after it.
class ResultArrays {
 public:
  explicit ResultArrays(ZV_context *zc) : zc_(zc) {}
  ~ResultArrays() {
    for (double *&p : arrays_) freeDoubles(&p);
  }
  ResultArrays(const ResultArrays &) = delete;
  ResultArrays &operator=(const ResultArrays &) = delete;

  // At least one element, so a requested array is never NULL.
  double *make(int64_t n) {
    double *&p = arrays_[count_++];
    allocDoubles(zc_, &p, static_cast<uint64_t>(n > 0 ? n : 1));
    return p;
  }

 private:
  ZV_context *zc_;
  // One slot for each make call; make does no range check, so one callback call may request at
  // most three arrays.
  double *arrays_[3] = {};
  int count_ = 0;
};

// The pointers not set here (lambda, sigma, vec) stay null; only the Hessian invoker fills them
// in.
EvalRequest newRequest(int32_t type, const double *x) {
  EvalRequest request{};
  request.evalType = type;
  request.threadID = omp_get_thread_num();
  request.x = x;
  return request;
}

// Reports an absent routine; the invocation counts it as a failure.
int missingRoutine(ZV_context *zc, const char *name) {
  logMessage(zc, "ERROR: User routine for %s undefined.\n", name);
  return -500;
}

int call(ZV_context *zc, EvalCallback *cb, ZV_eval_routine routine, EvalRequest *request, EvalResult *result) {
  return routine(zc, cb, request, result, cb->userParams);
}

template <typename T>
void addAt(double *into, const T *places, const double *values, int64_t n) {
  if (into == nullptr || places == nullptr) return;
  // Repeated places add up: places 2, 0, 2 with values 1, 5, 3 add 4 to element 2 and 5 to element
  // 0.
  for (int64_t k = 0; k < n; ++k) into[places[k]] += values[k];
}

// Calls `one(cb)` for every callback that `use` accepts and folds the codes.
template <typename Use, typename One>
int invokeAll(ModelInstance *model, Use use, One one) {
  HostCodeRank rank;
  for (int32_t i = 0; i < model->nCallbacks; ++i) {
    EvalCallback *cb = model->callbacks[i];
    if (use(cb)) rank.add(one(cb));
  }
  return rank.result();
}

bool anyCallback(const EvalCallback *) { return true; }

// EVALFC or EVALFCGA of one callback; obj is the invocation's shared cell.
int funcOne(ZV_context *zc, EvalCallback *cb, EvalRequest *request, double *obj, double *f, double *c,
            double *fcgaObjGrad, double *fcgaJac, bool fcga) {
  if (cb->funcCallback == nullptr) return missingRoutine(zc, "funcCallback");
  const bool derivatives = fcga && callbackHasOwnGradient(cb);
  request->evalType = derivatives ? EVALFCGA : EVALFC;
  // Released when the function returns, after the results have been added to the caller's arrays.
  ResultArrays arrays(zc);
  EvalResult result{};
  result.obj = obj;
  result.c = arrays.make(cb->nC);
  if (derivatives) {
    result.objGrad = arrays.make(cb->nnzObj);
    result.jac = arrays.make(cb->nCJacNnz);
  }
  const int code = call(zc, cb, cb->funcCallback, request, &result);
  // A callback whose objective part was removed is still called for its constraints; its objective
  // value is dropped here and its objective gradient below.
  const bool objective = cb->bEvalObj == 1 && cb->bDelEvalObj == 0;
  if (objective) *f += *obj;
  addAt(c, cb->indexCons, result.c, cb->nC);
  if (derivatives) {
    if (cb->bDelEvalObj == 0) addAt(fcgaObjGrad, cb->objIndexVars, result.objGrad, cb->nnzObj);
    addAt(fcgaJac, cb->naCJacIndex, result.jac, cb->nCJacNnz);
  }
  return code;
}

int rsdOne(ZV_context *zc, EvalCallback *cb, EvalRequest *request, double *r) {
  if (cb->rsdCallback == nullptr) return missingRoutine(zc, "rsdCallback");
  ResultArrays arrays(zc);
  EvalResult result{};
  result.rsd = arrays.make(cb->nR);
  const int code = call(zc, cb, cb->rsdCallback, request, &result);
  addAt(r, cb->indexRsds, result.rsd, cb->nR);
  return code;
}

bool isHessianRequest(int type) {
  return type == EVALH || type == EVALHV || type == EVALH_NO_F || type == EVALHV_NO_F;
}

}  // namespace

int invokeFuncCallback(ZV_context *zc, ModelInstance *model, const double *x, double *f, double *c,
                       double *fcgaObjGrad, double *fcgaJac) {
  if (model->nCallbacks == 0) return 0;
  EvalRequest request = newRequest(EVALFC, x);
  double obj = 0.0;
  const bool fcga = zc->options.eval_fcga != 0;
  return invokeAll(model, anyCallback, [&](EvalCallback *cb) {
    return funcOne(zc, cb, &request, &obj, f, c, fcgaObjGrad, fcgaJac, fcga);
  });
}

int invokeFuncCallbackOne(ZV_context *zc, EvalCallback *cb, const double *x, double *f, double *c) {
  EvalRequest request = newRequest(EVALFC, x);
  double obj = 0.0;
  HostCodeRank rank;
  // The derivative form is off even when eval_fcga is set, so the routine is asked for values
  // only.
  rank.add(funcOne(zc, cb, &request, &obj, f, c, nullptr, nullptr, false));
  return rank.result();
}

int invokeGradCallback(ZV_context *zc, ModelInstance *model, const double *x, double *objGrad, double *jac) {
  if (model->nCallbacks == 0) return 0;
  EvalRequest request = newRequest(EVALGA, x);
  // Callbacks without their own gradient are passed over and contribute nothing to objGrad and
  // jac.
  return invokeAll(model, callbackHasOwnGradient, [&](EvalCallback *cb) {
    if (cb->gradCallback == nullptr) return missingRoutine(zc, "gradCallback");
    ResultArrays arrays(zc);
    EvalResult result{};
    // Made even when the objective part was removed, so that the routine has an array to write to;
    // the values are then left out of the sum.
    result.objGrad = arrays.make(cb->nnzObj);
    result.jac = arrays.make(cb->nCJacNnz);
    const int code = call(zc, cb, cb->gradCallback, &request, &result);
    if (cb->bDelEvalObj == 0) addAt(objGrad, cb->objIndexVars, result.objGrad, cb->nnzObj);
    addAt(jac, cb->naCJacIndex, result.jac, cb->nCJacNnz);
    return code;
  });
}

int invokeHessCallback(ZV_context *zc, ModelInstance *model, int type, const double *x, const double *lambda,
                       const double *sigma, const double *v, double *hess, double *hessVec) {
  // This test comes before the type check, so a model without callbacks gives 0 for any type.
  if (model->nCallbacks == 0) return 0;
  if (!isHessianRequest(type)) return -500;
  const bool product = type == EVALHV || type == EVALHV_NO_F;
  // Kept at function level because request.sigma may hold its address while a host routine runs.
  const double noObjective = 0.0;
  const int32_t n = zc->app_n;
  EvalRequest request = newRequest(type, x);
  request.lambda = lambda;
  request.vec = product ? v : nullptr;
  return invokeAll(model, anyCallback, [&](EvalCallback *cb) {
    if (cb->hessCallback == nullptr) return missingRoutine(zc, "hess_callback");
    const bool dropObjective = cb->bDelEvalObj == 1;
    // Set for each callback: with type EVALHV, one without its objective part gets EVALHV_NO_F and
    // a sigma of 0, and the next complete one gets EVALHV and the caller's sigma again.
    request.evalType = !dropObjective ? type : (product ? EVALHV_NO_F : EVALH_NO_F);
    request.sigma = dropObjective ? &noObjective : sigma;
    ResultArrays arrays(zc);
    EvalResult result{};
    if (product) {
      // A product is a full vector over the n variables and is added element by element, while
      // Hessian entries are placed through naHessIndex.
      result.hessVec = arrays.make(n);
    } else {
      result.hess = arrays.make(cb->nHessNnz);
    }
    const int code = call(zc, cb, cb->hessCallback, &request, &result);
    if (product) {
      for (int32_t i = 0; i < n; ++i) hessVec[i] += result.hessVec[i];
    } else {
      addAt(hess, cb->naHessIndex, result.hess, cb->nHessNnz);
    }
    return code;
  });
}

int invokeRsdCallback(ZV_context *zc, ModelInstance *model, const double *x, double *r) {
  if (model->nCallbacks == 0) return 0;
  EvalRequest request = newRequest(EVALR, x);
  return invokeAll(model, anyCallback, [&](EvalCallback *cb) { return rsdOne(zc, cb, &request, r); });
}

int invokeRsdCallbackOne(ZV_context *zc, EvalCallback *cb, const double *x, double *r) {
  EvalRequest request = newRequest(EVALR, x);
  HostCodeRank rank;
  // Even a single code goes through the fold, so a limit code from the routine becomes -500 here
  // as in the list form.
  rank.add(rsdOne(zc, cb, &request, r));
  return rank.result();
}

int invokeRsdJacCallback(ZV_context *zc, ModelInstance *model, const double *x, double *rsdJac) {
  if (model->nCallbacks == 0) return 0;
  EvalRequest request = newRequest(EVALRJ, x);
  // A missing rsdJacCallback counts as a failure only for callbacks that supply their own
  // derivatives; the others are not visited.
  return invokeAll(model, callbackHasOwnGradient, [&](EvalCallback *cb) {
    if (cb->rsdJacCallback == nullptr) return missingRoutine(zc, "rsdJacCallback");
    ResultArrays arrays(zc);
    EvalResult result{};
    result.rsdJac = arrays.make(cb->nRJacNnz);
    const int code = call(zc, cb, cb->rsdJacCallback, &request, &result);
    addAt(rsdJac, cb->naRJacIndex, result.rsdJac, cb->nRJacNnz);
    return code;
  });
}
