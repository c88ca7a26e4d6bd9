// Lift-and-project cuts of a node relaxation solved by the direct interior
// point: for each integer variable k with a fractional value, a membership
// LP asks whether the relaxation point x* is a convex combination of a point
// with x_k <= pi0 and one with x_k >= pi0 + 1 (linear active constraints as
// they are, nonlinear ones through linearisations at the two points, refined
// over up to three solves); the cut comes from its duals, strengthened for
// the other integer variables, and is stored in the relaxation's context
// (liftProjectRows, liftProjectRhs, numLiftProjectCuts; row . x <= rhs).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"

// Variable statuses of one call: candidates, variables away from their
// bounds, and variables at a bound (fixed there in the membership LP).
enum LiftProjectStatus : int32_t {
  LIFT_PROJECT_AT_BOUND = 0,
  LIFT_PROJECT_CANDIDATE = 1,
  LIFT_PROJECT_FREE = 2,
};

// Observations of one call, and a candidate a test makes fail.
struct LiftProjectSeam {
  int32_t failCandidate = -1;  // index among the candidates, -1 none
  int32_t candidates = 0;      // out: candidates processed
  int32_t solves = 0;          // out: membership LP solves
};

// -3 when it cannot run (cones, fixed variables, penalty or relaxed rows in
// the barrier problem, or a variable presolve removed by an operation other
// than a singleton-variable or variable-bound one), -1 when there is nothing
// to do (scaling active, no candidate), 1 when no constraint is active, the
// model cannot be evaluated at the relaxation point or a candidate failed, 0
// when every candidate was processed. The context's
// point, values and derivatives are as before the call.
int CUTSaddLiftProject(ZV_context *ctx);
int CUTSaddLiftProjectWith(ZV_context *ctx, LiftProjectSeam &seam);

// The status of every presolved variable at x* (presolved values) with the
// integrality types (1 integer).
void CUTSliftProjectStatuses(const ZV_context *ctx, const double xStar[], const int32_t types[], int32_t status[]);

// The data of one call that every candidate's program reads: the
// relaxation point and its constraint values, integrality (1 integer),
// statuses, the bound a variable of status 0 stands at, mode-1 marks, the
// rows of the presolved Jacobian (entry positions of constraint i from
// jacRowStart[i] to jacRowStart[i + 1]) and the warm-start row statuses of a
// first solve (0 none, else Clp's code + 1).
struct LiftProjectCall {
  const double *xStar;
  const double *cStar;
  const int32_t *colTypes;
  const int32_t *status;
  const double *fixedAt;
  const int32_t *atUpper;
  const int32_t *marks;
  const int64_t *jacRowStart;
  const int64_t *jacEntry;
  int32_t *warmStart;
  int64_t warmStartLength;
};

// The cut of candidate k with split point pi0, stored as the next
// lift-and-project cut: 0, or 1 when the membership LP cannot be loaded or a
// solve ends with a status other than optimal.
int CUTSliftProjectCut(ZV_context *ctx, int32_t k, double pi0, const LiftProjectCall &call, LiftProjectSeam &seam);

// Moves the stored lift-and-project cuts that CUTSacceptStoredCut keeps
// into pool (global, family lift-and-project), counts them in ctx's
// record; sub's liftProjectDone = 1.
void CUTSaddStoredLiftProject(ZV_context *ctx, ZV_context *sub, CUTSpool *pool);
