// The entries of the presolve techniques that the driver runs. A technique
// returns 0 (or, where stated, a count) on success and a negative code when
// it proved the problem infeasible or unbounded.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

// coneVarMarks: 1 for the variables of second-order cone constraints, which
// the eliminations leave alone. pass: -1 before the passes, the pass index
// in them, 1 after them.
int presolveFixedVars(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *coneVarMarks);
// Number of candidate singleton variables: linear variables in one
// Jacobian entry and variables in none (0 for a MIP model).
int presolveCountSingletonVars(ZV_context *zc, PresolveData *pd);
void presolveStructuredBigMCoefficients(ZV_context *zc, PresolveData *pd);
// force: taken bounds become bounds of the presolved problem.
int propagateRow(ZV_context *zc, PresolveData *pd, int32_t row, int32_t force);
int presolveSingletonCons(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks);
int presolveForcingCons(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks);
int dualFixVariables(ZV_context *zc, PresolveData *pd);
// singletonWork keeps the technique's state across passes.
int presolveSingletonVars(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *coneVarMarks,
                          int32_t *singletonWork);
int detectMpecSingletonVars(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *coneVarMarks,
                            int32_t *singletonWork);
int presolveStrengthenVarCoeff(ZV_context *zc, PresolveData *pd);
int presolveSimpleSubstitution(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks);
int presolveSubstitution(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks);
int presolveParallelRows(ZV_context *zc, PresolveData *pd);
// Number of dependent equality rows removed; flags (app_m, may be NULL)
// receives 1 for each of them.
int presolveDependentRows(ZV_context *zc, PresolveData *pd, int32_t *flags, int32_t unused);
int presolveStrengthenVarBound(ZV_context *zc, PresolveData *pd, int32_t dropRedundant, int32_t force);
void presolveImpliedComplementarity(ZV_context *zc, PresolveData *pd);
