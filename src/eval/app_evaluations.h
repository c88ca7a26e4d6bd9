// Evaluations in application space over all registered callbacks and the
// model's term stores, without the presolve and scaling maps, for the code
// that works on the host's problem directly; and the new-point invoker.
//
// A host routine's failure is reported here: -504 (stop) ends the solve
// with -504, -502 is an evaluation error, anything else ends it with -500.
#pragma once

#include "context/context.h"

// Objective and constraint values (residuals, with the objective half their
// sum of squares, for a least-squares model); includeModelTerms adds the
// constants, linear, quadratic and L2-norm terms. 0 or a negative code.
int callbackForFC(ZV_context *zc, int includeModelTerms, const double *x, double *f, double *c,
                  const void *runControl);
// Objective gradient and Jacobian values (residual Jacobian for least
// squares); 1 on success, 0 on failure.
int callbackForGA(ZV_context *zc, const double *x, double *objGrad, double *jac);
// type EVALH / EVALH_NO_F (into hess) or EVALHV / EVALHV_NO_F (vec in,
// product out) under the resolved Hessian mode; 1 on success, 0 on failure.
int callbackForH(ZV_context *zc, int type, const double *x, const double *lambda, double *hess, double *vec);

// The steps of the evaluations above, for the dispatchers that map the
// results into the algorithm space. hostStepFC / hostStepGA clear the
// outputs (GA takes the collected eval_fcga derivatives instead), run the
// host routines with their counters and return the folded code (FC: -502
// for a value that is not finite); finishFC reports an FC code (0 for any
// code >= 0, -500 for a failing routine, whose own code the message names).
// evalLimitFC applies the evaluation limit to the code of an FC evaluation
// that called host routines; the FC callers apply it once the values are
// complete, so that a point that reaches the limit still reads back whole.
// The term adders add the model's parts; withLinear 0 leaves out the
// constants and linear terms.
int hostStepFC(ZV_context *zc, const double *x, double *f, double *c);
int evalLimitFC(ZV_context *zc, int code);
int finishFC(ZV_context *zc, int code);
void addModelTermsFC(ZV_context *zc, const double *x, double *f, double *c, int withLinear);
void addLinearTermsFC(ZV_context *zc, const double *x, double *f, double *c);
int hostStepGA(ZV_context *zc, const double *x, double *objGrad, double *jac);
void addModelTermsGA(ZV_context *zc, const double *x, double *objGrad, double *jac, int withLinear);

// Calls the new-point routine of zc with hostZc, x and lambda; the host's
// routine runs one call at a time when host routines are serialised
// (runHostStep). 1 to continue, 0 to stop (solveState 5 and the return code
// set).
int invokeNewptCallback(ZV_context *zc, ZV_context *hostZc, const double *x, const double *lambda);

// The return code and messages of a failed host gradient (Hessian)
// routine: solveState 5; -504 stays a stop, -502 stays -502, others -500.
void reportGradientFailure(ZV_context *zc, int code);
void reportHessianFailure(ZV_context *zc, int code);

// True once a host routine asked to stop (-504) or failed (-500): the solve
// ends at once with that code, wherever the evaluation was made.
inline bool hostEndedSolve(const ZV_context *zc) { return zc->returnCode == -504 || zc->returnCode == -500; }
