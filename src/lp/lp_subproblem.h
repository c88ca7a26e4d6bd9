// The LP subproblem of the active-set method as the engines see it: the
// engine-neutral codes, the members the active-set block holds for it, the
// matrix builders and the solve layer that picks how much of the LP changed,
// sets the cost, runs the engine and keeps the host basis in step.
#pragma once

#include <cstdint>

#include "context/context.h"

struct ActiveSetState;

// Outcome of an LP solve.
enum LpEngineStatus : int32_t {
  LP_STATUS_OPTIMAL = 0,
  LP_STATUS_UNBOUNDED = 1,
  LP_STATUS_LIMIT = 2,
  LP_STATUS_FAILED = 3,
  LP_STATUS_INFEASIBLE = 4,
  LP_STATUS_UNBOUNDED_PROBLEM = 5,
};

// Basis codes of LP columns and rows, also those of the host's arrays.
enum LpBasisStatus : int32_t {
  LP_BASIS_AT_LOWER = 0,
  LP_BASIS_AT_UPPER = 1,
  LP_BASIS_SUPERBASIC = 2,
  LP_BASIS_BASIC = 3,
};

// How much of the LP an engine is sent.
enum LpLoadMode : int32_t {
  LP_LOAD_ALL = 0,
  LP_LOAD_COST_AND_COLUMNS = 1,
  LP_LOAD_COST = 2,
  LP_LOAD_CHANGE_ALL = 3,
};

enum LpObjectiveKind : int32_t {
  LP_OBJECTIVE_MODEL = 1,
  LP_OBJECTIVE_FEASIBILITY = 2,
};

// Members of the LP beside those the active-set block already holds: the
// column starts (lpMatStart), row index per entry (lpMatIndex), the basis
// array (lpBasis: columns, then rows), the primal solution (lpStep) and the
// row duals (lpRowWork). Arrays are grown to the largest LP of the run:
// every row penalised.
struct LpSubproblem {
  int32_t *colIndex = nullptr;    // per entry, 0-based
  double *values = nullptr;       // per entry
  int32_t *colLengths = nullptr;  // per column
  int32_t *fill = nullptr;        // per column, the builders' counters
  int32_t *starts32 = nullptr;    // the 32-bit column starts the engine takes
  double *cost = nullptr;
  double *colLower = nullptr, *colUpper = nullptr;
  double *rowLower = nullptr, *rowUpper = nullptr;
  double *reducedCosts = nullptr;
  double objValue = 0.0;
  int32_t iterations = 0;
  int32_t status = LP_STATUS_OPTIMAL;
  int32_t objectiveKind = LP_OBJECTIVE_MODEL;
  int32_t loadMode = LP_LOAD_ALL;
  // The engine's model lags behind the LP matrix (a QP step was taken).
  int32_t matrixChanged = 0;
  int32_t unboundedFound = 0;
  int32_t solved = 0;  // an LP has been solved in this run
  // Counters: of the current iteration, then of the run.
  int32_t iterSimplexIters = 0, iterLpSolves = 0, iterQpSolves = 0;
  int32_t lpSolves = 0, resolveSolves = 0, parametricSolves = 0;
  int64_t lpIters = 0, resolveIters = 0, parametricIters = 0;
};

// Grows the LP arrays of the block (and its basis, matrix and start arrays)
// to the largest LP the run can build; frees them.
void allocLpSubproblem(ZV_context *zc, ActiveSetState *as);
void freeLpSubproblem(ActiveSetState *as);
// Starts a run: its counters and engine flags cleared.
void startLpSubproblem(ActiveSetState *as);

// Zeroes the basis array over lpCols + rows entries and rows + 1 row duals.
void resetLpStart(ZV_context *zc, int32_t nRows, int32_t lpCols, int32_t *basis, double *primal, double *duals);

// 1 when row i carries elastic columns in the block's penalty mode.
bool lpRowIsPenalized(const ZV_context *zc, const ActiveSetState *as, int32_t row);

// The column-ordered LP matrix from the one-sided Jacobian (1-based row and
// column triplets) and the elastic columns of the penalty mode: lengths,
// 64-bit starts, row and column index per entry; then the values.
void buildLpMatrixStructure(ZV_context *zc, int64_t jacNnz, const int32_t *jacRow, const int32_t *jacCol,
                            const int32_t *jacColCount, int32_t *fill, int32_t *rowIndex, int32_t *colIndex,
                            int32_t *colLengths, int64_t *colStarts);
void fillLpMatrixValues(ZV_context *zc, int64_t jacNnz, const double *jacValues, const int32_t *jacCol,
                        const int64_t *colStarts, int32_t *fill, double *values);
// buildLpMatrixStructure on the block's one-sided Jacobian and LP arrays, for
// the block's current penalty mode.
void buildLpMatrixPattern(ZV_context *zc);

// Solves the LP of the block with the engine of act_lpsolver; always 0.
// The outcome is left in the block; out of memory raises ZvFatalError{-503}.
int solveLpSubproblem(ZV_context *zc);
