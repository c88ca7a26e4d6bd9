// The deduction of variable bounds from one side of a linear row, shared by
// the queued propagation and the final strengthening sweep: from the row's
// activity without the term of x_j, the bound the side implies for x_j, the
// acceptance tests, the update and the consistency of x_j's bounds.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct DeductionTolerances {
  double snapTol;    // bounds this close meet exactly
  double minChange;  // least improvement, absolute and relative
  double maxVal;     // larger deduced bounds are ignored
};
DeductionTolerances deductionTolerances(const ZV_context *zc);

// Integer or binary in app_xType or app_xTypeSaved.
bool integerVariable(const ZV_context *zc, int32_t j);

// One row side being scanned.
struct RowSideScan {
  int32_t row;
  bool upperSide;  // the row's upper side (rowSide 2) or lower side (1)
  int32_t force;   // 1: taken bounds become bounds of the presolved problem
  DeductionTolerances tol;
};

// What the caller does with one entry of the scan.
class RowSideVisitor {
 public:
  virtual ~RowSideVisitor() = default;
  // The activity of the rest of the row, or an infinite value to skip j.
  virtual double residual(int32_t j, double a) = 0;
  // Called after a taken bound was passed to the update.
  virtual void taken(int32_t j, double a, bool upperBound) = 0;
};

// Visits the row's entries in storage order; 0, or -205 when the bounds of
// a variable cross.
int scanRowSide(ZV_context *zc, PresolveData *pd, const RowSideScan &scan, RowSideVisitor &visitor);
