// HS071 through an evaluation callback: min x0 x3 (x0 + x1 + x2) + x2
// s.t. x0 x1 x2 x3 >= 25, sum x_i^2 = 40, 1 <= x <= 5, start (1, 5, 5, 1).
#pragma once

#include "context/context.h"
#include "zorvan.h"

namespace zvtest {

// Objective and the two constraint values of HS071 at x.
void hs071Values(const double *x, double *obj, double *c);
// Objective gradient (4) and the dense Jacobian by rows (8) at x.
void hs071Derivatives(const double *x, double *grad, double *jac);

// The evaluation routine of the Lagrangian Hessian (upper triangle by rows:
// 00 01 02 03 11 12 13 22 23 33) and of its products with a vector.
int hs071HessianCallback(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *rq, EvalResult *rs, void *userParams);

// With names: variables a..d, constraints "prod" and "sphere". With
// leadingRow, a linear row x0 <= 10 comes first (presolve removes it, so
// the presolved constraints are the host's rows 1 and 2). With hessian,
// the Hessian of the Lagrangian and its products come from a callback too.
// A given fc routine evaluates the objective and constraints instead of the
// model's own, with fcUserParams as the callback's user pointer; a given ga
// routine the first derivatives likewise.
void buildHs071Model(ZV_context *zc, bool names = false, bool leadingRow = false, bool hessian = false,
                     ZV_eval_routine fc = nullptr, void *fcUserParams = nullptr, ZV_eval_routine ga = nullptr);

}  // namespace zvtest
