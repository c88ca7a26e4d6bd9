// The choice of the variable a substitution solves an equality row for, and
// the tests that guard the elimination: integrality of the row, implied
// freeness, fill-in and storage room, growth of the start point's
// infeasibility and the size of the pivot.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_data.h"

// The live entries of an equality row: variables and coefficients (parallel
// arrays of count entries) and the right-hand side.
struct SubstCandidates {
  int32_t row;
  int32_t count;
  const int32_t *vars;
  const double *coefs;
  double rhs;
};

// The implied bounds of a variable from its live linear rows, each with
// the row that gives it (-1 none) and the row side (-1 upper side through
// the residual minimum activity, 1 lower side through the residual maximum).
struct ImpliedBounds {
  double lo, up;
  int32_t loRow, upRow;
  int32_t loSide, upSide;
};
ImpliedBounds impliedBoundsOf(ZV_context *zc, PresolveData *pd, int32_t j);

// Position in the list of the variable to eliminate; -1 when none passes
// (one reject counter advanced); -2 when the all-integer row has no integer
// solution. cache (may be NULL): 1 for variables found not implied free.
int chooseSubstitutionVar(ZV_context *zc, PresolveData *pd, const SubstCandidates &list,
                          const CompressedMatrix *cols, int checkImpliedFree, int checkFillIn, int32_t *cache);
// 1 when every finite presolve bound of j is implied by its rows.
int isImpliedFree(ZV_context *zc, PresolveData *pd, int32_t j);
// 1 when a (the coefficient of j) is a numerically safe pivot.
int isStablePivot(ZV_context *zc, const SubstCandidates &list, int32_t j, double a, const CompressedMatrix *cols);
// 1 when eliminating j does not make the host's start point markedly more
// infeasible (always without a start point).
int checkInitialPointViolation(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t j, double a,
                               const CompressedMatrix *cols);
// 1 when the column of h (which stays) has spare slots for the rows of g's
// column (other than row) that it lacks; else 0, with request the missing
// room is registered.
int checkColumnRoom(ZV_context *zc, PresolveData *pd, int32_t row, int32_t h, int32_t g, int request);
// 0 when eliminating j creates more new entries than the fill-in limit or a
// row lacks spare slots (registered with request), else 1.
int checkRowFillIn(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t j, int request);
// Entries of the line whose variable is not removed, leaving out skipVar.
int32_t countLiveRowEntries(ZV_context *zc, const CompressedMatrix *m, int32_t row, int32_t skipVar);
