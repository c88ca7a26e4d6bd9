#include "context/clone.h"

#include "context/lifecycle.h"
#include "context/model_copy.h"
#include "options/param_copy.h"
#include "options/param_defaults.h"
#include "zorvan_api.h"

namespace {

// The flag each kind sets; NULL for the kinds without one.
int32_t *kindFlag(ZV_context *zc, CloneKind kind) {
  switch (kind) {
    case CLONE_NODE_SUBPROBLEM:
    case CLONE_NODE_SUBPROBLEM_B:
    case CLONE_NODE_SUBPROBLEM_C:
      return &zc->isNodeSubproblem;
    case CLONE_MULTISTART: return &zc->isMultistartRun;
    case CLONE_MULTI_ALG: return &zc->isMultiAlgRun;
    case CLONE_TUNER: return &zc->isTunerRun;
    case CLONE_SQP_QP: return &zc->isSqpQpSubproblem;
    case CLONE_INTVAR_REFORMULATION: return &zc->isIntvarReformulation;
    case CLONE_NCVX_QCQP_INIT: return &zc->isNcvxQcqpInit;
    case CLONE_OLD_MULTISTART: return &zc->isOldMultistartRun;
    default: return nullptr;
  }
}

}  // namespace

ZV_context *newCloneContext(ZvPutsRoutine puts, void *userParams, CloneKind kind) {
  ZV_context *zc = newContext(puts, userParams, nullptr);
  if (zc == nullptr) return nullptr;
  pthread_mutex_lock(&zc->apiMutex);
  // A clone neither returns the platform's buffers nor roots a family.
  zc->freeMklBuffers = 0;
  zc->rootContext = nullptr;
  zc->cloneKind = kind;
  if (int32_t *flag = kindFlag(zc, kind)) *flag = 1;
  pthread_mutex_unlock(&zc->apiMutex);
  resetOptionsToDefaults(zc);
  pthread_mutex_lock(&zc->apiMutex);
  resetResolvedAlgorithm(zc);
  zc->solveState = SOLVE_STATE_READY;
  pthread_mutex_unlock(&zc->apiMutex);
  return zc;
}

ZV_context *cloneSolverInstance(ZV_context *parent, ZvPutsRoutine puts, void *putsUserParams, void *userParams,
                                CloneKind kind) {
  // The clone prints through puts with puts's own user pointer from the
  // start, also the message that it cannot be made; its user pointer is set
  // once it exists.
  ZV_context *clone = newCloneContext(puts, putsUserParams, kind);
  if (clone == nullptr) return nullptr;
  clone->userParams = userParams;
  clone->putsUserParams = putsUserParams;
  clone->rootContext = parent->rootContext;
  if (initModel(clone) != 0 || (puts != nullptr && ZV_set_puts_callback(clone, puts, putsUserParams) != 0)) {
    ZV_free(&clone);
    return nullptr;
  }
  return clone;
}

int copyModelAndParams(ZV_context *parent, ZV_context *clone, int copyIntegrality, int copyPresolved,
                       int copyLinearTermsRecord) {
  ZVL_reset_params_to_defaults(clone);
  copyParams(parent, clone);
  clone->options.concurrent_evals = parent->options.concurrent_evals;
  clone->options.gradopt = parent->options.gradopt;
  clone->options.hessopt = parent->options.hessopt;
  clone->resolvedHessopt = parent->resolvedHessopt;
  copyProblem(parent, clone, copyIntegrality, copyPresolved, copyLinearTermsRecord);
  // A context of the older interface has no model: the clone keeps its empty one.
  if (parent->model != nullptr) copyModelInstance(clone, parent->model, clone->model);
  return 0;
}
