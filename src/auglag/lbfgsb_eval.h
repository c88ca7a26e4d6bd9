// Objective and gradient of the presolved problem at a point of the bounded
// quasi-Newton driver, through the evaluation dispatchers.
#pragma once

#include "context/context.h"

// f := the objective at x. 0 on success; -402, -412 (evaluation limit) or
// -502 (evaluation error) after storing f; 1 on any other failure with f
// untouched. *code gets the dispatcher's code when code is not NULL.
int lbfgsbEvalF(ZV_context *zc, const double *x, double *f, int *code = nullptr);

// g := the objective gradient at x (g may be pre_objGrad itself). 0 on
// success; 1 when the evaluation failed or a derivative is not finite
// (-502 stored as the last return code, with the messages at outlev > 0).
int lbfgsbEvalG(ZV_context *zc, const double *x, double *g);
