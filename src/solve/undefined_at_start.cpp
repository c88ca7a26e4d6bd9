/*
 * Traces a presolved row back to the host's constraint by a linear search of the presolve map and
 * builds the error message around the index found.
 */
#include "solve/undefined_at_start.h"

#include "output/message.h"

int32_t hostConstraintOfRow(const ZV_context *zc, int32_t i) {
  if (zc->app_cPresolveIndex == nullptr) return i;
  // The first pass looks for row i itself, the second for its companion row.
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t j = 0; j < zc->app_m; ++j) {
      if (zc->app_cPresolveIndex[j] == i) return j;
    }
    if (zc->pre_cCompanionRow == nullptr || zc->pre_cCompanionRow[i] < 0) break;
    i = zc->pre_cCompanionRow[i];
  }
  return i;
}

void logUndefinedConstraintAtStart(ZV_context *zc, int32_t i) {
  const int32_t j = hostConstraintOfRow(zc, i);
  // Without a match j is still a presolved row index, so it is checked against app_m before
  // indexing the names.
  if (zc->namesSet != 0 && zc->app_cNames != nullptr && j < zc->app_m && zc->app_cNames[j] != nullptr) {
    logMessage(zc, "\nERROR: Constraint %s is undefined at the initial point.\n", zc->app_cNames[j]);
  } else {
    logMessage(zc, "\nERROR: Constraint c[%d] is undefined at the initial point.\n", j);
  }
  logMessage(zc, "       Please choose an initial point where all functions are defined.\n");
}
