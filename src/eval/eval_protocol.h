// The arrays of one evaluation space, as the dispatchers and the algorithms
// pass points and results: the application space (the host's variables and
// constraints) and the algorithm space (presolved and scaled).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/timer_block.h"

struct EvalArrays {
  double *x;
  double *lambda;
  double *obj;  // the objective value
  double *c;    // constraint values; the residuals of a least-squares model
  double *objGrad;
  double *jac;  // Jacobian values; the residual Jacobian of a least-squares model
  double *hess;
  double *hessVec;
};

struct EvalArraySet {
  EvalArrays app;
  EvalArrays alg;
};

// True when the context evaluates residuals instead of constraints.
bool evaluatesResiduals(const ZV_context *zc);

EvalArrays getAppEvalArrays(ZV_context *zc);
EvalArrays getAlgEvalArrays(ZV_context *zc);
EvalArraySet getEvalArrays(ZV_context *zc);

// The resolved Hessian mode of a least-squares solve that uses J^T J
// (not one of the host's hessopt values).
constexpr int32_t HESSOPT_GAUSS_NEWTON = 7;

// Wall slots of the TimerBlock that time evaluations.
enum EvalTimerSlot : int {
  TIMER_SLOT_FUNC_CALLBACKS = 2,
  TIMER_SLOT_GRAD_CALLBACKS = 3,
  TIMER_SLOT_HESS_CALLBACKS = 4,
  TIMER_SLOT_ALL_CALLBACKS = 5,  // the sum of slots 2, 3 and 4
  TIMER_SLOT_MODEL_TERMS = 46,
};

// Slot 5 := the sum of the three callback slots.
inline void updateCallbackTotal(TimerBlock *tb) {
  tb->wallTotal[TIMER_SLOT_ALL_CALLBACKS] = tb->wallTotal[TIMER_SLOT_FUNC_CALLBACKS] +
                                            tb->wallTotal[TIMER_SLOT_GRAD_CALLBACKS] +
                                            tb->wallTotal[TIMER_SLOT_HESS_CALLBACKS];
}
