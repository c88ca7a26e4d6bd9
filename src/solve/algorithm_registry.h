// Entry points of the algorithms and runners that a solve hands over to.
//
// Each entry point looks its routine up in a process-wide table. An entry
// whose algorithm is not part of this build answers with -600 and an
// "ERROR: " line naming it, and leaves the solve finished (solveState 5).
// A routine may be installed in its slot (tests install their own).
#pragma once

#include "context/context.h"

// The arguments of a solve call of the older interface, handed on to the
// runners unchanged.
struct SolveCallArgs {
  double *x;
  double *lambda;
  int evalStatus;
  double *obj;
  double *c;
  double *objGrad;
  double *jac;
  double *hess;
  double *hessVector;
  void *userParams;
};

enum AlgorithmSlot : int {
  ALGORITHM_BARRIER = 0,     // interior-point direct or CG
  ALGORITHM_ACTIVE_SET = 1,  // active set or SQP, also as crossover
  ALGORITHM_AUGLAG = 2,      // augmented Lagrangian; mode 1, 2, 4 or 5
  ALGORITHM_LBFGSB = 3,      // bound-constrained limited-memory quasi-Newton
  ALGORITHM_SLOT_COUNT = 4,
};

enum RunnerSlot : int {
  RUNNER_MIP = 0,         // mixed-integer solve
  RUNNER_TUNER = 1,
  RUNNER_MULTI_ALG = 2,
  RUNNER_MULTISTART = 3,
  RUNNER_SLOT_COUNT = 4,
};

// An algorithm runs on the presolved, scaled problem until solveState is 5
// (returnCode set) or it asks for a restart (restartRequested).
using AlgorithmRoutine = void (*)(ZV_context *zc, int mode);
// A runner returns the solve's code with its result in the context.
using RunnerRoutine = int (*)(ZV_context *zc, const SolveCallArgs &args);

// Installs a routine (NULL restores the built-in routine, or the
// not-available answer where none is built in); returns the one it replaces.
AlgorithmRoutine installAlgorithm(AlgorithmSlot slot, AlgorithmRoutine routine);
RunnerRoutine installRunner(RunnerSlot slot, RunnerRoutine routine);

// The not-available answer of a slot: the "ERROR: " line, -600, solveState 5.
int reportAlgorithmNotAvailable(ZV_context *zc, AlgorithmSlot slot);

void barrierSolve(ZV_context *zc);
void activeSetSolve(ZV_context *zc);
void augLagrSolve(ZV_context *zc, int mode);
void lbfgsbSolve(ZV_context *zc);
int tunerSolve(ZV_context *zc, const SolveCallArgs &args);
int multiAlgSolve(ZV_context *zc, const SolveCallArgs &args);
int ZV_ms_solve(ZV_context *zc);
// The mixed-integer road behind ZVL_mip_solve; ZV_solve calls it with the
// context mutex held for the whole solve.
int mipSolve(ZV_context *zc, const SolveCallArgs &args);
// The mixed-integer entry with the context mutex held: a requested
// integer-variable strategy runs the reformulation, a model without integer
// variables the continuous solve (the pending integer solve cleared), any
// other model mipSolve.
int mipSolveEntry(ZV_context *zc, const SolveCallArgs &args);

// What the dispatch loop reads of the interior-point state for crossover:
// the number of slacked inequalities and bounds, and the current iterate
// (variables first, then slacks). 0 and NULL while no interior-point state
// exists.
int barrierSlackCount(const ZV_context *zc);
const double *barrierIterate(const ZV_context *zc);
