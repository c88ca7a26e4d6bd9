// Creation, run and release of the MINLP object of one mixed-integer solve.
// MINLPrun is a resumable state machine: states 0 to 2 evaluate the start
// point and its first derivatives, hand mip_method 1 to the task-based
// branch and bound and, for the classic methods 2 and 4, build the GUB set
// and the root-derived rows; states 3 to 7 process the root, 8 and 9 create
// and run the method.
#pragma once

#include <cstdint>

#include "minlp/classic/solver.h"
#include "zorvan.h"

// States of MINLPrun.
constexpr int32_t kMinlpStateStart = 0;
constexpr int32_t kMinlpStateCheckStart = 1;
constexpr int32_t kMinlpStateDerivatives = 2;
constexpr int32_t kMinlpStateTree = 3;
constexpr int32_t kMinlpStateRootSolve = 4;
constexpr int32_t kMinlpStateIntegralRoot = 5;
constexpr int32_t kMinlpStateIntegralRootSolve = 6;
constexpr int32_t kMinlpStateHeuristics = 7;
constexpr int32_t kMinlpStateMethodCreate = 8;
constexpr int32_t kMinlpStateMethodRun = 9;
constexpr int32_t kMinlpStateFinished = 10;
constexpr int32_t kMinlpStateFailed = 11;

// A new object for ctx (bounds copied, variable types counted, the debug file
// "zdbg_mip.log" opened with mip_debug 1); out of memory leaves through the
// context's fatal exit.
MINLPsolver *MINLPcreate(ZV_context *ctx, int32_t isLinear, int32_t isConvex);
// The arrays are the caller's application arrays (x the start point on entry,
// the result on return). The code of the solve: 0, a negative ZVL_RC code,
// -502 when the start point cannot be evaluated, -600 in state 10 or 11, a
// positive code of a subproblem solve unchanged.
int MINLPrun(MINLPsolver *solver, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
             double *jac, double *hess, double *hessVector, void *userParams);
// Whether all nodes reuse the root's subproblem; whether nodes carry cut
// pools (set in state 2). Read by the method constructors.
int32_t MINLPgetReuseRootSub(const MINLPsolver *solver);
int32_t MINLPgetUseCutPools(const MINLPsolver *solver);
// Writes the final MIP results of a classic tree into the context (0 nodes
// and the solves begun for a classic run that ended before its tree), then
// releases everything the object owns, the context's GUB set included, and
// the object; accepts NULL.
void MINLPfree(MINLPsolver *solver);
