// ZV_set_cb_grad and ZV_set_cb_rsd_jac for internal callers: the exported
// calls' checks and work under their exported names; `locking` says whether
// the call takes the context mutex itself (the solve entry holds it already).
#pragma once

#include <cstdint>

#include "context/api_call.h"
#include "eval/eval_callback.h"
#include "zorvan.h"

int setCallbackGradient(ZV_context *zc, EvalCallback *cb, int nV, const int *objGradIndexVars, int64_t nnzJ,
                        const int *jacIndexCons, const int *jacIndexVars, ZV_eval_routine gradCallback,
                        Locking locking);
int setCallbackRsdJacobian(ZV_context *zc, EvalCallback *cb, int64_t nnzJ, const int *jacIndexRsds,
                           const int *jacIndexVars, ZV_eval_routine rsdJacCallback, Locking locking);
