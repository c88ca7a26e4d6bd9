// The mixed-integer sequential quadratic programming method of the classic
// engine (mip_method 3): one nested continuous solve whose SQP mode rounds
// the integer variables itself. MINLPrun creates and runs the record;
// MINLPfree releases it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/solver.h"

// A new record for the solver, with its working bounds (borrowed).
MINLPmisqp *MISQPcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, MINLPsolver *solver, double xLoBnds[],
                        double xUpBnds[]);
// Runs the method with the arguments of MINLPrun and sets the context's MIP
// has-incumbent field. The code of the solve.
int MISQPrun(MINLPmisqp *misqp, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
             double *jac, double *hess, double *hessVector, void *userParams);
// Releases the record; accepts NULL.
void MISQPfree(MINLPmisqp *misqp);
