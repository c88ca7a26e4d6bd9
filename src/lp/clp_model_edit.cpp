// Changing the data of a handle's LP between solves: bounds, objective,
// direction, the column solution, tolerances and limits. Values Clp rejects
// leave the previous ones in force.
#include <coin/ClpSimplex.hpp>

#include <string>

#include "lp/clp_guard.h"
#include "lp/clp_model.h"

// Forwards changes of bounds, costs, direction, tolerances and limits to the ClpSimplex the handle
// points to, and reads the settings back. The matrix and the shape of the LP stay as they are, so
// the bound, cost and solution arrays must match the model's current row or column count. The new
// data takes effect at the next solve, as nothing is solved here. The objective change and the
// scaling run inside the binding's guard, the other calls go to Clp directly.
void clpcChgRowLower(ClpHandle *handle, const double *rowLower) { handle->model->chgRowLower(rowLower); }
void clpcChgRowUpper(ClpHandle *handle, const double *rowUpper) { handle->model->chgRowUpper(rowUpper); }
void clpcChgColumnLower(ClpHandle *handle, const double *colLower) { handle->model->chgColumnLower(colLower); }
void clpcChgColumnUpper(ClpHandle *handle, const double *colUpper) { handle->model->chgColumnUpper(colUpper); }
void clpcChgObjCoefficients(ClpHandle *handle, const double *objective) {
  // The guard ends an exception from Clp here, and since nothing is returned the caller has no
  // sign of it.
  clpGuardedVoid([&] { handle->model->chgObjCoefficients(objective); });
}

// 1 minimises, -1 maximises and 0 ignores the objective.
void clpcSetOptimizationDirection(ClpHandle *handle, double direction) {
  handle->model->setOptimizationDirection(direction);
}
void clpcSetObjSense(ClpHandle *handle, double direction) { clpcSetOptimizationDirection(handle, direction); }

// A model without columns has no solution array to copy into.
void clpcSetColSolution(ClpHandle *handle, const double *values) {
  ClpSimplex *model = handle->model;
  // Returns before values is read, so a caller may pass any pointer for an empty model. Otherwise
  // values must hold one number per column.
  if (model->numberColumns() == 0 || model->primalColumnSolution() == nullptr) return;
  model->setColSolution(values);
}

// Nothing reports a refused value; read clpcPrimalTolerance afterwards to see which one is in
// force.
void clpcSetPrimalTolerance(ClpHandle *handle, double value) { handle->model->setPrimalTolerance(value); }
void clpcSetDualTolerance(ClpHandle *handle, double value) { handle->model->setDualTolerance(value); }
double clpcPrimalTolerance(const ClpHandle *handle) { return handle->model->primalTolerance(); }
double clpcDualTolerance(const ClpHandle *handle) { return handle->model->dualTolerance(); }
void clpcSetMaximumIterations(ClpHandle *handle, int value) { handle->model->setMaximumIterations(value); }
int clpcMaximumIterations(const ClpHandle *handle) { return handle->model->maximumIterations(); }
void clpcSetMaximumSeconds(ClpHandle *handle, double seconds) { handle->model->setMaximumWallSeconds(seconds); }
// A separate limit from the wall-clock one above. Clp counts the seconds from this call, not from
// the start of the next solve.
void clpcSetMaximumCpuSeconds(ClpHandle *handle, double seconds) { handle->model->setMaximumSeconds(seconds); }
double clpcMaximumSeconds(const ClpHandle *handle) { return handle->model->maximumSeconds(); }
double clpcDualObjectiveLimit(const ClpHandle *handle) { return handle->model->dualObjectiveLimit(); }
void clpcSetDualObjectiveLimit(ClpHandle *handle, double value) { handle->model->setDualObjectiveLimit(value); }
double clpcObjectiveOffset(const ClpHandle *handle) { return handle->model->objectiveOffset(); }
// Clp subtracts the offset from the objective it reports: costs that sum to 10 with an offset of 4
// give 6.
void clpcSetObjectiveOffset(ClpHandle *handle, double value) { handle->model->setObjectiveOffset(value); }
void clpcScaling(ClpHandle *handle, int mode) {
  clpGuardedVoid([&] { handle->model->scaling(mode); });
}
int clpcScalingFlag(const ClpHandle *handle) { return handle->model->scalingFlag(); }
double clpcGetSmallElementValue(const ClpHandle *handle) { return handle->model->getSmallElementValue(); }
void clpcSetSmallElementValue(ClpHandle *handle, double value) { handle->model->setSmallElementValue(value); }
// Clp just stores the pointer; the caller keeps ownership of what it points to.
void clpcSetUserPointer(ClpHandle *handle, void *pointer) { handle->model->setUserPointer(pointer); }
void *clpcGetUserPointer(const ClpHandle *handle) { return handle->model->getUserPointer(); }
