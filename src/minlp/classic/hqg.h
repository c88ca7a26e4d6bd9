// The hybrid method of the classic mixed-integer methods (mip_method 2): a
// branch and bound over a linear master of outer approximations, with the
// integer-fixed NLP solved at integral master points. MINLPrun creates the
// record after the root processing, runs it (resumable on a positive code)
// and MINLPfree releases it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/solver.h"
#include "minlp/classic/tree.h"

struct MINLPlincons;

// A new record over the solver's tree, pseudo-costs, derived rows and
// working bounds, all borrowed; out of memory leaves through the context's
// fatal exit.
MINLPhqg *HQGcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, MINLPsolver *solver, MINLPtree *tree,
                    MINLPpseudo *pseudo, MINLPlincons *lincons, double xLoBnds[], double xUpBnds[]);
// Runs the method with the arguments of MINLPrun. A code of the ZVL_RC set.
int HQGrun(MINLPhqg *hqg, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
           double *jac, double *hess, double *hessVector, void *userParams);
// Releases what the record owns and the record; accepts NULL.
void HQGfree(MINLPhqg *hqg, ZV_context *ctx);
