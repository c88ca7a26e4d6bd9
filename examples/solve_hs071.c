/* A host program that solves HS071 through the C interface with the default
 * options and prints the solver's log and the solution:
 *
 *   min  x0 x3 (x0 + x1 + x2) + x2
 *   s.t. x0 x1 x2 x3 >= 25,  x0^2 + x1^2 + x2^2 + x3^2 = 40,  1 <= x <= 5,
 *
 * from (1, 5, 5, 1). One evaluation callback supplies the values, the first
 * derivatives and the Hessian of the Lagrangian. The program exits with 0
 * only when the solve returns 0 at the known optimum f* = 17.0140173. */
#include <math.h>
#include <stdio.h>

#include "zorvan.h"

#define N 4
#define M 2
/* Both constraints depend on all four variables, so the Jacobian has 2 * 4 = 8 entries; the
   symmetric Hessian needs 4 * 5 / 2 = 10. */
#define NNZJ 8
#define NNZH 10

static const double kOptimum = 17.0140173;
static const double kTolerance = 1e-6;

static int values(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result, void *userParams) {
  const double *x = request->x;
  (void)zc;
  (void)cb;
  (void)userParams;
  *result->obj = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
  /* The slots of c follow the order of cons in main: the product first, then the sum of squares. */
  result->c[0] = x[0] * x[1] * x[2] * x[3];
  result->c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
  return 0;
}

static int gradients(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                     void *userParams) {
  const double *x = request->x;
  int j;
  (void)zc;
  (void)cb;
  (void)userParams;
  result->objGrad[0] = x[3] * (2 * x[0] + x[1] + x[2]);
  result->objGrad[1] = x[0] * x[3];
  result->objGrad[2] = x[0] * x[3] + 1;
  result->objGrad[3] = x[0] * (x[0] + x[1] + x[2]);
  /* The entries must keep the order of jacCons and jacVars in main: row 0 fills slots 0 to 3, row
     1 starts at slot N. */
  result->jac[0] = x[1] * x[2] * x[3];
  result->jac[1] = x[0] * x[2] * x[3];
  result->jac[2] = x[0] * x[1] * x[3];
  result->jac[3] = x[0] * x[1] * x[2];
  for (j = 0; j < N; ++j) result->jac[N + j] = 2 * x[j];
  return 0;
}

/* Upper triangle by rows: (0,0) (0,1) (0,2) (0,3) (1,1) (1,2) (1,3) (2,2) (2,3) (3,3). */
static int hessian(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                   void *userParams) {
  const double *x = request->x;
  /* The factor s weights the objective's second derivatives only, and is 1 when the request
     carries no sigma. */
  const double s = request->sigma != NULL ? *request->sigma : 1.0;
  const double l0 = request->lambda[0], l1 = request->lambda[1];
  double *h = result->hess;
  (void)zc;
  (void)cb;
  (void)userParams;
  /* Each entry is s times the objective's second derivative plus l0 and l1 times those of the two
     constraints. The product is linear in each variable, so l0 appears only off the diagonal; the
     sum of squares has no cross terms, so l1 appears only on it. At (1, 5, 5, 1), h[3] is 12 s +
     25 l0. */
  h[0] = s * 2 * x[3] + 2 * l1;
  h[1] = s * x[3] + l0 * x[2] * x[3];
  h[2] = s * x[3] + l0 * x[1] * x[3];
  h[3] = s * (2 * x[0] + x[1] + x[2]) + l0 * x[1] * x[2];
  h[4] = 2 * l1;
  /* No s term here, since the objective has no product of x1 and x2. */
  h[5] = l0 * x[0] * x[3];
  h[6] = s * x[0] + l0 * x[0] * x[2];
  h[7] = 2 * l1;
  h[8] = s * x[0] + l0 * x[0] * x[1];
  h[9] = 2 * l1;
  return 0;
}

/* Returns 0 or 1, so that main can gather the outcomes with |=. */
static int check(int rc, const char *what) {
  if (rc != 0) fprintf(stderr, "%s failed with %d\n", what, rc);
  return rc != 0;
}

int main(void) {
  ZV_context *zc = NULL;
  EvalCallback *cb = NULL;
  const double lo[N] = {1, 1, 1, 1}, up[N] = {5, 5, 5, 5}, x0[N] = {1, 5, 5, 1};
  const int cons[M] = {0, 1}, gradVars[N] = {0, 1, 2, 3};
  const int jacCons[NNZJ] = {0, 0, 0, 0, 1, 1, 1, 1}, jacVars[NNZJ] = {0, 1, 2, 3, 0, 1, 2, 3};
  const int hessVars1[NNZH] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3}, hessVars2[NNZH] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};
  /* The constraint multipliers fill the first M places of lambda, which is why the printing loop
     below stops at M. */
  double x[N], lambda[M + N], obj = 0.0;
  int status = -1, rc = -1, j, failed = 0;

  if (check(ZV_new(&zc), "ZV_new")) return 1;
  failed |= check(ZV_add_vars(zc, N, NULL), "ZV_add_vars");
  failed |= check(ZV_set_var_lobnds_all(zc, lo), "ZV_set_var_lobnds_all");
  failed |= check(ZV_set_var_upbnds_all(zc, up), "ZV_set_var_upbnds_all");
  failed |= check(ZV_set_var_primal_init_values_all(zc, x0), "ZV_set_var_primal_init_values_all");
  failed |= check(ZV_add_cons(zc, M, NULL), "ZV_add_cons");
  failed |= check(ZV_set_con_lobnd(zc, 0, 25.0), "ZV_set_con_lobnd");
  failed |= check(ZV_set_con_eqbnd(zc, 1, 40.0), "ZV_set_con_eqbnd");
  failed |= check(ZV_add_eval_callback(zc, 1, M, cons, values, &cb), "ZV_add_eval_callback");
  failed |= check(ZV_set_cb_grad(zc, cb, N, gradVars, NNZJ, jacCons, jacVars, gradients), "ZV_set_cb_grad");
  failed |= check(ZV_set_cb_hess(zc, cb, NNZH, hessVars1, hessVars2, hessian), "ZV_set_cb_hess");
  /* After a failed setup call the solve is skipped and rc stays -1, so the program still releases
     the context and exits with 1. */
  if (!failed) {
    rc = ZV_solve(zc);
    printf("ZV_solve returned %d.\n", rc);
  }
  if (!failed && rc == 0) {
    failed |= check(ZV_get_solution(zc, &status, &obj, x, lambda), "ZV_get_solution");
    printf("status %d, objective %.7f\n", status, obj);
    for (j = 0; j < N; ++j) printf("  x[%d] = %.4f\n", j, x[j]);
    for (j = 0; j < M; ++j) printf("  lambda[%d] = %.4f\n", j, lambda[j]);
  }
  ZV_free(&zc);
  if (failed || rc != 0) return 1;
  /* The tolerance is relative here, about 1.7e-5 in absolute terms; a NaN objective fails the
     comparison and gives 1. */
  return fabs(obj - kOptimum) <= kTolerance * fmax(1.0, fabs(kOptimum)) ? 0 : 1;
}
