/* A host program that builds a small model through the C interface and
 * solves it in the initial-point mode (nlp_algorithm -2): the library
 * checks the model, evaluates the objective at the start point through the
 * host's routine and returns that point. No optimisation algorithm runs.
 *
 * The model: min sum_j (x_j - (j+1))^2 over 0 <= x_j <= 2.5, j = 0..3,
 * with the objective, its gradient and its Hessian in host routines. */
#include <stdio.h>

#include "zorvan.h"

#define N 4

static int objective(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                     void *userParams) {
  int j;
  double f = 0.0;
  (void)zc;
  (void)cb;
  (void)userParams;
  for (j = 0; j < N; ++j) f += (request->x[j] - (j + 1)) * (request->x[j] - (j + 1));
  *result->obj = f;
  return 0;
}

static int gradient(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                    void *userParams) {
  int j;
  (void)zc;
  (void)cb;
  (void)userParams;
  for (j = 0; j < N; ++j) result->objGrad[j] = 2.0 * (request->x[j] - (j + 1));
  return 0;
}

static int hessian(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                   void *userParams) {
  int j;
  (void)zc;
  (void)cb;
  (void)userParams;
  for (j = 0; j < N; ++j) result->hess[j] = 2.0 * *request->sigma;
  return 0;
}

static int check(int rc, const char *what) {
  if (rc != 0) fprintf(stderr, "%s failed with %d\n", what, rc);
  return rc != 0;
}

int main(void) {
  ZV_context *zc = NULL;
  EvalCallback *cb = NULL;
  const double lo[N] = {0.0, 0.0, 0.0, 0.0};
  const double up[N] = {2.5, 2.5, 2.5, 2.5};
  const double x0[N] = {0.5, 1.0, 1.5, 2.0};
  const int diag[N] = {0, 1, 2, 3};
  double x[N], lambda[N], obj = 0.0, feasError = 0.0;
  int status = -1, fcEvals = -1, j, failed = 0;
  char release[32];

  if (check(ZV_new(&zc), "ZV_new")) return 1;
  ZV_get_release((int)sizeof release - 1, release);
  printf("%s: evaluating a start point through the solve entry.\n", release);
  failed |= check(ZV_add_vars(zc, N, NULL), "ZV_add_vars");
  failed |= check(ZV_set_var_lobnds_all(zc, lo), "ZV_set_var_lobnds_all");
  failed |= check(ZV_set_var_upbnds_all(zc, up), "ZV_set_var_upbnds_all");
  failed |= check(ZV_set_var_primal_init_values_all(zc, x0), "ZV_set_var_primal_init_values_all");
  failed |= check(ZV_add_eval_callback(zc, 1, 0, NULL, objective, &cb), "ZV_add_eval_callback");
  failed |= check(ZV_set_cb_grad(zc, cb, -1, NULL, 0, NULL, NULL, gradient), "ZV_set_cb_grad");
  failed |= check(ZV_set_cb_hess(zc, cb, N, diag, diag, hessian), "ZV_set_cb_hess");
  failed |= check(ZV_set_int_param_by_name(zc, "outlev", 0), "outlev");
  failed |= check(ZV_set_int_param_by_name(zc, "nlp_algorithm", -2), "nlp_algorithm");
  if (!failed) {
    int rc = ZV_solve(zc);
    printf("ZV_solve in the initial-point mode returned %d.\n", rc);
    failed |= rc != 0;
  }
  if (!failed) {
    failed |= check(ZV_get_solution(zc, &status, &obj, x, lambda), "ZV_get_solution");
    failed |= check(ZV_get_number_FC_evals(zc, &fcEvals), "ZV_get_number_FC_evals");
    failed |= check(ZV_get_abs_feas_error(zc, &feasError), "ZV_get_abs_feas_error");
    printf("status %d, objective %g after %d evaluation(s), feasibility error %g\n", status, obj, fcEvals,
           feasError);
    for (j = 0; j < N; ++j) printf("  x[%d] = %g\n", j, x[j]);
  }
  ZV_free(&zc);
  return failed ? 1 : 0;
}
