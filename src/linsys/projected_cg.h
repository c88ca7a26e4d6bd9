// Projected conjugate gradient: approximately minimises c.x + x.Hx/2 over
// the null space of A (A x = 0) inside the ball ||x||^2 <= deltaSq, starting
// at 0. H is reached only through a product callback; each residual is
// projected by the caller's augmented-system solve, by dense QR factors of
// A^T, or by the CG preconditioner.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/qr_least_squares.h"
#include "linsys/cg_precond.h"

// Values of the run status (in and out).
enum CgStatus : int32_t {
  CG_STATUS_EARLY = 0,        // single-step return, no final status
  CG_STATUS_ZERO = 1,         // negligible or unusable projected start residual
  CG_STATUS_EXACT = 2,        // converged
  CG_STATUS_NEG_CURV = 3,     // non-positive curvature
  CG_STATUS_TRUST_REGION = 4, // stopped on the trust-region boundary
  CG_STATUS_MAX_ITER = 5,
  CG_STATUS_ILL_COND = 6,     // r.g grew too large; x reset to the first iterate
  CG_STATUS_RESUME = 7,       // input only
  CG_STATUS_MAX_TIME = 8,
};

// hd := H d; a non-zero result is an evaluation failure already recorded.
struct CgHessianProduct {
  int (*apply)(void *user, const double *d, double *hd);
  void *user;
};

// Solves [I A^T; A 0][s; y] = [e; f] (s: n values, y: m values).
struct CgAugSolve {
  void (*solve)(void *user, const double *e, const double *f, double *s, double *y);
  void *user;
};

// Unpreconditioned projection back end.
enum CgProjectionKind : int32_t {
  CG_PROJECT_AUG = 0,  // the augmented-system solve
  CG_PROJECT_QR = 1,   // dense QR factors of A^T (n rows, m columns)
};

// One projected-CG problem as the caller's class sets it up.
struct CgProblem {
  int32_t barrierClass;  // 1 barrier, 0 active set (A 1-based)
  int32_t n, m;
  // A in coordinates (0-based in the barrier class, 1-based otherwise).
  int64_t nnz;
  const double *values;
  const int32_t *rows, *cols;
  const double *rowNorm;  // m Euclidean row norms
  CgHessianProduct hessian;
  CgProjectionKind projection;
  CgAugSolve aug;
  const DenseQrFactors *qr;
  // The preconditioner of the barrier class; the run is preconditioned when
  // it is given, cg_precond is chol and the feasibility switch is off.
  CgPrecond *precond;
  // Pivot tolerance CNTL(1) of the class's augmented factorisation.
  double pivotTol;
};

// Barrier flags read by the run.
struct CgBarrierFlags {
  int32_t singleStep;         // cgSingleStep
  int32_t switchMode;         // solving the switched feasibility problem
  int32_t initialPointPhase;  // initialPointPhase
};

// State kept between calls: the step-length numerator and the previous r.g
// (cgRho, cgRhoPrev), and the barrier's projection-trouble flag.
struct CgRunState {
  double rho;
  double rhoPrev;
  int32_t projectionTrouble;
};

// Work vectors owned by the caller: eight of n and three of m.
struct CgWork {
  double *r, *g, *d, *hd, *t;
  double *u, *dg, *tmp;
  double *ag, *zero, *dy;
};

// The run. status: 7 on entry resumes a run that returned after a single
// step (x, x1, the work vectors, stopTol, iterations and state as it left
// them); anything else starts a new one. Returns 0; 1 when a Hessian-vector product failed; -1 when
// the time limit ended the run (status 8); -600 when the preconditioner's
// dense solve failed.
int projectedCg(ZV_context *zc, const CgProblem &prob, const CgBarrierFlags &flags,
                double deltaSq, const double *c, const double *y0, double *x, double *x1,
                int32_t *status, double *stopTol, int32_t *iterations, double *y,
                int32_t *illConditioned, CgRunState *state, const CgWork &work);

// g := P v with multipliers y, refined as the run refines every residual.
// Returns 0, or -600 from the preconditioner.
int cgProjectResidual(ZV_context *zc, const CgProblem &prob, const CgBarrierFlags &flags,
                      const double *v, double *g, double *y, int32_t *illConditioned,
                      CgRunState *state, const CgWork &work);
