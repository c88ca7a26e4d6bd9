// The changes every presolve technique makes through: removal marks, side,
// coefficient and bound updates, removal of fixed variables and empty rows,
// the objective constant, the saved-column gradient, and the reports that
// end a presolve. The updates keep the row activities and the propagation
// queue consistent, log at presolve_dbg 2 and fill the error record.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

// Sides of a bound update: 1 lower, 2 upper, 4 upper with both activities
// of the affected rows stale.
enum PresolveBoundSide : int32_t {
  BOUND_SIDE_LOWER = 1,
  BOUND_SIDE_UPPER = 2,
  BOUND_SIDE_UPPER_BOTH = 4,
};

// Names of log lines: the first 15 characters of the model name, or x%d /
// c%d without names.
struct PresolveLabel {
  char text[24];
};
PresolveLabel varLabel(const ZV_context *zc, int32_t j);
PresolveLabel conLabel(const ZV_context *zc, int32_t i);

// Tolerance of the near-equality tests of the eliminations: presolve_tol
// kept within [2^-51, 1e-6].
double eliminationTolerance(const ZV_context *zc);

void markVarRemoved(ZV_context *zc, int32_t j, int32_t kind);
void markConRemoved(ZV_context *zc, int32_t i, int32_t kind);
void setConLower(ZV_context *zc, int32_t i, double value);
void setConUpper(ZV_context *zc, int32_t i, double value);
// Moves every finite side by delta.
void shiftConSides(ZV_context *zc, int32_t i, double delta);
// Stores value at the existing entry (i, j) of both matrix copies; a
// position < 0 is searched. Returns 0.
int setCoefficient(ZV_context *zc, int32_t i, int32_t j, int64_t rowPos, int64_t colPos, double value);
// Fixes j at value, removes it (kind) and the linear rows it leaves empty;
// 0 or -204 when such a row cannot hold.
int removeFixedVariable(ZV_context *zc, PresolveData *pd, int32_t j, int32_t kind, double value);
// Removes a row whose value is 0 (kind 5); -204 when 0 violates a side.
int removeEmptyConstraint(ZV_context *zc, PresolveData *pd, int32_t i);
// 1 when the bound became tighter (presolve bound, and the tight bound when
// also tighter), 0 when nothing changed.
int tightenPresolveBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, double value);
// All four bounds of j := value.
void fixVariableBounds(ZV_context *zc, PresolveData *pd, int32_t j, double value);
// The tight (presolve) bound of j deduced from a side of row: 1 changed.
int deduceTightBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, int32_t rowSide,
                     double value, double coef);
int deducePresolveBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, int32_t rowSide,
                        double value, double coef);
// Drops a redundant bound of j and marks the bounds that proved it (marker
// 1 lower, 2 upper per variable) as used. Returns 1.
int dropRedundantBound(ZV_context *zc, PresolveData *pd, int32_t side, int32_t j, int32_t row, int32_t rowSide,
                       const int32_t *marker);
void addObjConstant(ZV_context *zc, double x);
// Component j of grad f + J' lambda over the rows live at the removal, from
// the column record at *pos (advanced past it).
double savedColumnGradient(ZV_context *zc, PresolveData *pd, int32_t j, int64_t *pos, const double *lambda);

int reportInfeasibleVarBounds(ZV_context *zc, PresolveData *pd, int32_t j, double lo, double up);
int reportUnboundedVar(ZV_context *zc, PresolveData *pd, int32_t j);
int reportIntegerInfeasibleCon(ZV_context *zc, PresolveData *pd, int32_t i);
int reportInfeasibleCon(ZV_context *zc, PresolveData *pd, int32_t i, double minAct, double maxAct);
void queueRowCoefChange(ZV_context *zc, PresolveData *pd, int32_t i);

// Appends the record of a bound deduced from a row (operation 9; side -1
// lower, 1 upper) and pushes its operation.
void addVarBoundRecord(ZV_context *zc, PresolveData *pd, int32_t j, int32_t row, int32_t side, double value,
                       double coef);
