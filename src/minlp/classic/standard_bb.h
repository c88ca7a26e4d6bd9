// The standard branch and bound of the classic mixed-integer methods
// (mip_method 4): a continuous relaxation at every node of the tree, with
// node heuristics, branching and tree cuts. MINLPrun creates the record after
// the root processing, runs it (resumable: a positive code is the caller's
// request and the next call resumes) and MINLPfree releases it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/solver.h"
#include "minlp/classic/tree.h"

struct MINLPlincons;

// A new record over the solver's tree, pseudo-costs (NULL unless
// mip_branchrule is 2 or 3), derived rows and working bounds, all borrowed;
// out of memory leaves through the context's fatal exit.
MINLPbb *BBcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, MINLPsolver *solver, MINLPtree *tree,
                  MINLPpseudo *pseudo, MINLPlincons *lincons, double xLoBnds[], double xUpBnds[]);
// Runs the search with the arguments of MINLPrun; x holds the root's
// relaxation point on entry. A code of the ZVL_RC set.
int BBrun(MINLPbb *bb, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
          double *jac, double *hess, double *hessVector, void *userParams);
// Releases what the record owns and the record; accepts NULL.
void BBfree(MINLPbb *bb, ZV_context *ctx);
