// The subproblem of the clone modes (1 and 4): a cloned context that holds
// the augmented Lagrangian of the outer iteration as an ordinary model whose
// callbacks evaluate it on the parent, built once per run and solved again
// at every outer iteration.
#pragma once

#include "auglag/auglag_state.h"
#include "zorvan.h"

// Builds subContext: 0 when it is ready, -600 when it cannot be created, or
// the code of the first builder call that failed.
int augLagrBuildSubproblem(ZV_context *zc);
// One subproblem step: the clone's last result code, or -600 when the clone
// cannot be built.
int augLagrSolveSubproblem(ZV_context *zc);

// The clone's callbacks; their user data is the run's AugLagrCallbackData.
int augLagrSubPuts(const char *text, void *userParams);
int augLagrSubEvalFC(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result, void *userParams);
int augLagrSubEvalGA(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result, void *userParams);
int augLagrSubEvalH(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result, void *userParams);
int augLagrSubEvalHV(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result, void *userParams);
// After every iterate of the clone: counts the parent's iteration, logs it
// and returns -504 when the infeasibility keeps rising far above its start.
int augLagrSubNewPoint(ZV_context_ptr sub, const double *x, const double *lambda, void *userParams);
