/* Zorvan evaluation protocol: the records and routine types through which the
 * library asks the host's routines for function values and derivatives.
 * Included by zorvan.h; do not include directly. */
#ifndef ZORVAN_EVAL_H
#define ZORVAN_EVAL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Request codes of EvalRequest.evalType (4, 5 and 6 are not used). */
typedef enum EvalType {
  EVALFC = 1,      /* objective and constraint values */
  EVALGA = 2,      /* objective gradient and Jacobian */
  EVALH = 3,       /* Hessian of sigma * objective + multiplier-weighted constraints */
  EVALHV = 7,      /* that Hessian times request->vec */
  EVALH_NO_F = 8,  /* EVALH without the objective part */
  EVALHV_NO_F = 9, /* EVALHV without the objective part */
  EVALR = 10,      /* residuals of a least-squares model */
  EVALRJ = 11,     /* residual Jacobian */
  EVALFCGA = 12    /* values and first derivatives in one call (option eval_fcga) */
} EvalType;

/* One request to a host routine. x is in the host's variable order;
 * lambda (constraints first, then variable bounds), sigma and vec are set
 * for Hessian requests only, vec for the Hessian-vector requests only. */
typedef struct EvalRequest {
  int32_t evalType;
  int32_t threadID;
  const double *x;
  const double *lambda;
  const double *sigma;
  const double *vec;
} EvalRequest;

/* Result arrays of one request, zero-filled before the call; those the
 * request does not ask for are NULL. Entry k of c, objGrad, jac, hess, rsd and
 * rsdJac belongs to the k-th constraint, gradient, Jacobian, Hessian, residual
 * or residual-Jacobian entry of the callback, in the order it declared them.
 * hessVec has one entry per variable. */
typedef struct EvalResult {
  double *obj;
  double *c;
  double *objGrad;
  double *jac;
  double *hess;
  double *hessVec;
  double *rsd;
  double *rsdJac;
} EvalResult;

/* A registered evaluation callback: the host keeps the handle that
 * ZV_add_eval_callback returns and passes it to the calls describing it. */
typedef struct EvalCallback EvalCallback;

/* Host evaluation routine. Returns 0 or a positive value on success, -502
 * when it cannot evaluate at this point, -504 to stop the solve; any other
 * negative value is a failure. */
typedef int (*ZV_eval_routine)(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                               void *userParams);

/* Host routine told about a point: the new-point routine after accepted
 * iterates, and the branch-and-bound node, user-cut, lazy-constraint,
 * multistart and multistart-process routines. A return of -504 asks the
 * solve to stop. */
typedef int (*ZV_point_routine)(ZV_context_ptr zc, const double *x, const double *lambda, void *userParams);

/* Multistart start-point routine: may change x and lambda of solve solveId. */
typedef int (*ZV_ms_initpt_routine)(ZV_context_ptr zc, int solveId, double *x, double *lambda, void *userParams);

/* Phases of a host linear-solver call (LinsolverRequest.phase). */
typedef enum LinsolverTask {
  LINSOLVER_TASK_INIT = 0,    /* initialise: no matrix data */
  LINSOLVER_TASK_ANALYSE = 1, /* analyse the pattern: indices and row starts */
  LINSOLVER_TASK_FACTOR = 2,  /* factorise: values too; report negeig */
  LINSOLVER_TASK_SOLVE = 3,   /* solve with rhs into result->solution */
  LINSOLVER_TASK_FREE = 4     /* release the host's state of the system */
} LinsolverTask;

/* One request to the host linear solver. linsysID 0 is the augmented system
 * (and the KKT system when both share one storage), 1 the KKT system. The
 * matrix is one triangle of a symmetric matrix in compressed rows with
 * 0-based row starts (size + 1, rowStarts[size] entries) and column indices;
 * the first primalSize rows belong to the primal quantities. Absent arrays
 * are NULL: values for phases 2 and 3, rhs for phase 3, indices and row
 * starts for phases 1 to 3. */
typedef struct LinsolverRequest {
  int32_t phase;
  int32_t linsysID;
  int32_t threadID;
  int32_t size;
  int32_t primalSize;
  const double *rhs;
  const double *values;
  const int32_t *indices;
  const int64_t *rowStarts;
} LinsolverRequest;

/* What the host reports: the solution of a solve (size entries, allocated by
 * the library), the number of negative eigenvalues of a factorisation (-1
 * before the call) and a second count that the library does not read. */
typedef struct LinsolverResult {
  double *solution;
  int32_t negeig;
  int32_t reserved;
  int32_t size;
} LinsolverResult;

/* Host linear solver. Returns 0 or a positive value on success; -522 in the
 * analyse phase declines the system (the library then factorises it itself);
 * any other negative value is a failure. */
typedef int (*ZV_linsolver_routine)(ZV_context_ptr zc, struct LinsolverRequest *request,
                                    struct LinsolverResult *result, void *userParams);

/* Routines of the older interface: stored and tested for presence only,
 * never called, so they are passed as untyped code pointers. */
typedef void (*ZVL_routine)(void);

#ifdef __cplusplus
}
#endif

#endif /* ZORVAN_EVAL_H */
