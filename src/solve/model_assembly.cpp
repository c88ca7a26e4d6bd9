/*
 * Prepares the model for a solve: builds its patterns, brings a warm-started row matrix up to
 * date, then checks the constraints that have no terms. Committing is a separate step, so a failed
 * check leaves the earlier baseline in place.
 */
#include "solve/model_assembly.h"

#include <algorithm>
#include <cfloat>

#include "context/model_finalize.h"
#include "options/option_resolve.h"
#include "output/message.h"
#include "presolve/presolve_data.h"

namespace {

void logConstantViolation(ZV_context *zc, int32_t i, const char *side, double bound) {
  const char *name = zc->app_cNames != nullptr ? zc->app_cNames[i] : nullptr;
  if (name != nullptr) {
    logMessage(zc, "ERROR: Constraint %s is constant and\n", name);
  } else {
    logMessage(zc, "ERROR: Constraint c[%d] is constant and\n", i);
  }
  logMessage(zc, "       violates the constraint %s bound = %24.14e\n", side, bound);
  // Besides printing, this ends the solve by setting its code and state; the caller only has to
  // return.
  zc->returnCode = -204;
  zc->solveState = SOLVE_STATE_DONE;
}

}  // namespace

int checkConstantConstraints(ZV_context *zc) {
  if (zc->app_cType == nullptr) return 0;
  const double tol = std::min(effectiveFeastol(zc), effectiveFeastolAbs(zc));
  int32_t count = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cType[i] != -1) continue;
    const double c = zc->app_cConstants != nullptr ? zc->app_cConstants[i] : 0.0;
    const double lo = zc->app_cLoBnds[i];
    const double up = zc->app_cUpBnds[i];
    // With lo = 1, a constant of 0 and tol = 1e-6, 0.999999 > 0 and the check fails.
    if (lo > -DBL_MAX && lo - tol > c) {
      logConstantViolation(zc, i, "lower", lo);
      return -204;
    }
    if (up < DBL_MAX && c > up + tol) {
      logConstantViolation(zc, i, "upper", up);
      return -204;
    }
    // The new type keeps a later call from counting this constraint again. Those before a
    // violating one are already changed when the check fails.
    zc->app_cType[i] = 1;
    ++count;
  }
  if (count == 1) {
    logMessage(zc, "WARNING: %d constraint is constant or undefined and will be ignored.\n", count);
  } else if (count > 1) {
    logMessage(zc, "WARNING: %d constraints are constant or undefined and will be ignored.\n", count);
  }
  return 0;
}

int assembleModel(ZV_context *zc) {
  assembleModelPatterns(zc);
  // A warm-started node's copied row matrix gains the rows added since the
  // copy (cuts, lazy constraints) before its presolve.
  if (zc->presolveWarmStart != 0) updatePresolveRowMatrix(zc);
  return checkConstantConstraints(zc);
}

void commitModelChanges(ZV_context *zc) { commitModelStore(zc); }
