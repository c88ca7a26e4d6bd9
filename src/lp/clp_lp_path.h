// The Clp path of the LP subproblem: brings the LP into the context's
// lpClpHandle by load mode (a node LP's added rows first), calls the
// context's LP engine hook, solves it with the primal or dual simplex and
// returns the engine-neutral status, solution and basis.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "lp/clp_handle.h"

// The LP as the engine paths take it; the data arrays are cleaned in place.
struct LpEngineArgs {
  int32_t ncols = 0, nrows = 0, mEq = 0;
  int32_t loadMode = 0;
  double *rowLower = nullptr, *rowUpper = nullptr, *cost = nullptr;
  const int64_t *colStarts = nullptr;
  const int32_t *rowIndex = nullptr;
  const int32_t *colIndex = nullptr;  // per entry, for the engines that take triplets
  double *values = nullptr;
  double *colLower = nullptr, *colUpper = nullptr;
  int64_t nnz = 0;
  int32_t *basis = nullptr;  // in/out: columns, then rows
  // Results.
  int32_t *status = nullptr;
  double *objValue = nullptr;
  double *primal = nullptr;  // ncols written; ncols + nrows + 1 zeroed after an exception
  double *duals = nullptr;
  double *reducedCosts = nullptr;
  int32_t *iterations = nullptr;
};

void solveLpClp(ZV_context *zc, const LpEngineArgs &a);
// Relays one of Clp's log lines as "ZVCLP: <text>".
void relayClpMessage(ClpHandle *handle, const char *text, ZV_context *context);

// The out-of-memory exit of the LP engines: "Not enough memory (LP solver)."
// unless printed already, -503 and solve state 5 stored, ZvFatalError{-503}.
[[noreturn]] void lpSolverOutOfMemory(ZV_context *zc, bool printed);
// Whether Clp runs the primal simplex: act_lpalg primal, or the root problem
// is an LP and asks for the primal simplex.
bool clpLpUsesPrimal(const ZV_context *zc);
// The 32-bit column starts Clp takes; a start beyond 32 bits takes the
// out-of-memory exit.
void clpColumnStarts(ZV_context *zc, int32_t ncols, const int64_t *starts, int32_t *starts32);

// The engine's limits: simplex_maxit, else max(1000, 10 ncols) iterations;
// the seconds left of the solve's time limit, at least 0.01.
int clpLpIterationLimit(const ZV_context *zc, int32_t ncols);
double clpLpSecondsLeft(const ZV_context *zc);

// Clp's problem status as an LpEngineStatus; Clp's basis code of a column or
// of a row as an LpBasisStatus; an LpBasisStatus as Clp's code (-1: none).
int32_t lpStatusFromClp(int clpStatus);
int32_t lpColumnStatusFromClp(int code);
int32_t lpRowStatusFromClp(int code);
int clpCodeFromLpStatus(int32_t status);
