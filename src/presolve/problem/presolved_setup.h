// The presolved problem (pre_* members) that every algorithm works on: the
// kept application variables in order, the kept constraints followed by a
// twin row for every split two-sided range constraint, and the maps
// app_xPresolveMap, app_cPresolveIndex and app_jacMap between the two.
#pragma once

#include <cstdint>

#include "context/context.h"

// Start of every presolve: the presolved problem becomes a full copy of the
// application problem with identity maps and cleared removal marks.
// addedCons and addedVars count the items added since the last solve.
void initPresolvedProblem(ZV_context *zc, int32_t addedCons, int32_t addedVars);

// End of the presolve: compacts to what was kept, splits range rows and
// builds the Jacobian. lo and up are the constraint sides in application
// order (the application bounds when presolve is off).
void setPresolvedStructure(ZV_context *zc, const double *lo, const double *up);

// The variable part of setPresolvedStructure; returns the kept count.
int32_t compactPresolvedVars(ZV_context *zc);
// The presolved Jacobian from the application Jacobian (no presolve data).
void compactPresolvedJacobian(ZV_context *zc);
// The presolved Jacobian from the presolve data's linear rows and
// non-constant pattern: app_jacMap names a presolved position only for the
// entries of the pattern, whose values come from the evaluations; constant
// entries take theirs from the presolve linear terms.
void buildPresolvedJacobian(ZV_context *zc);
// The context's presolveLinearTerms: the linear rows of the presolved
// problem with their Jacobian positions, the objective coefficient of every
// presolved variable and the objective constant.
void fillPresolveLinearTerms(ZV_context *zc);

// Presolved Hessian pattern by the resolved hessopt (exact or Gauss-Newton:
// the kept application entries grouped by variable; BFGS or SR1: a dense
// upper triangle; otherwise none).
void buildPresolvedHessianStructure(ZV_context *zc);
// Presolved residual Jacobian of a least-squares model, grouped by residual.
void buildPresolvedResidualJacobian(ZV_context *zc);

// 1 when application constraint j is carried by two presolved rows.
bool isSplitConstraint(const ZV_context *zc, int32_t j);
// Application index where the constraints added since the last solve start
// (app_m without a warm start: one group only).
int32_t addedConstraintsStart(const ZV_context *zc);

// visit(j, k) for every kept application variable j, k its presolved index
// (the kept variables in application order).
template <typename Visit>
void forEachKeptVar(const ZV_context *zc, Visit visit) {
  int32_t k = 0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_xPresolveRemoved[j] == 0) visit(j, k++);
  }
}

// Constraints [first, end) of one group: without a warm start all of them;
// with one, those of the last solve, then those added since.
struct ConstraintGroup {
  int32_t first;
  int32_t end;
};

template <typename Visit>
void forEachConstraintGroup(const ZV_context *zc, Visit visit) {
  const int32_t split = addedConstraintsStart(zc);
  visit(ConstraintGroup{0, split});
  if (split < zc->app_m) visit(ConstraintGroup{split, zc->app_m});
}
