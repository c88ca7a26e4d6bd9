// Calls of the host's evaluation routines for one kind of evaluation.
//
// The list invokers call the routine of every callback of the model in list
// order (the gradient and residual-Jacobian invokers only those whose host
// routine supplies derivatives) and add what each returns into the caller's
// application-space arrays; they never clear them. The result folds the
// routines' codes: -504 (stop) if any asked to stop, else the code of the
// first routine that failed (-500 for a missing routine or one that returned
// an evaluation-limit code), else -502 if any could not evaluate, else 0.
// Every routine is called even after another one failed, and values returned
// together with an error code are still added. Nothing is printed but the
// message of a missing routine; lastReturnCode and solveState are left to
// the callers.
#pragma once

#include "context/context.h"

struct EvalCallback;
struct ModelInstance;

// EVALFC, or EVALFCGA for the callbacks with their own gradient when the
// option eval_fcga is on (their derivatives go to fcgaObjGrad and fcgaJac).
int invokeFuncCallback(ZV_context *zc, ModelInstance *model, const double *x, double *f, double *c,
                       double *fcgaObjGrad, double *fcgaJac);
int invokeGradCallback(ZV_context *zc, ModelInstance *model, const double *x, double *objGrad, double *jac);
// type EVALH, EVALHV, EVALH_NO_F or EVALHV_NO_F (any other: -500, nothing
// called); a callback whose objective part was removed gets the _NO_F form.
int invokeHessCallback(ZV_context *zc, ModelInstance *model, int type, const double *x, const double *lambda,
                       const double *sigma, const double *v, double *hess, double *hessVec);
int invokeRsdCallback(ZV_context *zc, ModelInstance *model, const double *x, double *r);
int invokeRsdJacCallback(ZV_context *zc, ModelInstance *model, const double *x, double *rsdJac);

// EVALFC (EVALR) of one callback, as the list form.
int invokeFuncCallbackOne(ZV_context *zc, EvalCallback *cb, const double *x, double *f, double *c);
int invokeRsdCallbackOne(ZV_context *zc, EvalCallback *cb, const double *x, double *r);

