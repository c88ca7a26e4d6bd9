// Outcome and solution of the last solve of a handle's model, and the
// simplex settings of its next solves.
#include <coin/ClpSimplex.hpp>

#include "lp/clp_guard.h"
#include "lp/clp_solve.h"

namespace {

// Clp's problem statuses the rays belong to.
constexpr int kPrimalInfeasible = 1;
// An unbounded LP has this status, which is why clpcUnboundedRay tests for it.
constexpr int kDualInfeasible = 2;

}  // namespace

int clpcStatus(const ClpHandle *handle) { return handle->model->status(); }
// Overwrites the recorded outcome without solving. The proven-optimal and infeasible queries and
// the two ray functions read this status, so their answers change with it.
void clpcSetProblemStatus(ClpHandle *handle, int status) { handle->model->setProblemStatus(status); }
int clpcSecondaryStatus(const ClpHandle *handle) { return handle->model->secondaryStatus(); }
void clpcSetSecondaryStatus(ClpHandle *handle, int status) { handle->model->setSecondaryStatus(status); }
int clpcNumberIterations(const ClpHandle *handle) { return handle->model->numberIterations(); }
int clpcIterationCount(const ClpHandle *handle) { return clpcNumberIterations(handle); }
void clpcSetNumberIterations(ClpHandle *handle, int iterations) { handle->model->setNumberIterations(iterations); }
// Compares the counters with the limits at the time of the call, and a CPU time limit that has run
// out counts too. clpcIsIterationLimitReached goes by the recorded status instead.
int clpcHitMaximumIterations(const ClpHandle *handle) { return handle->model->hitMaximumIterations() ? 1 : 0; }
int clpcIsAbandoned(const ClpHandle *handle) { return handle->model->isAbandoned() ? 1 : 0; }
int clpcIsProvenOptimal(const ClpHandle *handle) { return handle->model->isProvenOptimal() ? 1 : 0; }
int clpcIsProvenPrimalInfeasible(const ClpHandle *handle) {
  return handle->model->isProvenPrimalInfeasible() ? 1 : 0;
}
int clpcIsProvenDualInfeasible(const ClpHandle *handle) { return handle->model->isProvenDualInfeasible() ? 1 : 0; }
int clpcIsIterationLimitReached(const ClpHandle *handle) {
  return handle->model->isIterationLimitReached() ? 1 : 0;
}
int clpcIsPrimalObjectiveLimitReached(const ClpHandle *handle) {
  return handle->model->isPrimalObjectiveLimitReached() ? 1 : 0;
}
// Measured against the limit of clpcSetDualObjectiveLimit; while that is left at Clp's huge
// default the answer is 0.
int clpcIsDualObjectiveLimitReached(const ClpHandle *handle) {
  return handle->model->isDualObjectiveLimitReached() ? 1 : 0;
}

double clpcObjectiveValue(const ClpHandle *handle) { return handle->model->objectiveValue(); }
double clpcGetObjValue(const ClpHandle *handle) { return clpcObjectiveValue(handle); }
// Column arrays have one entry per column, row arrays one per row. A further solve may overwrite
// the values in place, so copy what must outlast it.
const double *clpcPrimalColumnSolution(const ClpHandle *handle) { return handle->model->primalColumnSolution(); }
const double *clpcPrimalRowSolution(const ClpHandle *handle) { return handle->model->primalRowSolution(); }
const double *clpcDualRowSolution(const ClpHandle *handle) { return handle->model->dualRowSolution(); }
const double *clpcDualColumnSolution(const ClpHandle *handle) { return handle->model->dualColumnSolution(); }
const double *clpcGetColSolution(const ClpHandle *handle) { return clpcPrimalColumnSolution(handle); }
const double *clpcGetRowActivity(const ClpHandle *handle) { return clpcPrimalRowSolution(handle); }
// Row prices are the dual values of the rows, and the reduced costs below are those of the
// columns.
const double *clpcGetRowPrice(const ClpHandle *handle) { return clpcDualRowSolution(handle); }
const double *clpcGetReducedCost(const ClpHandle *handle) { return clpcDualColumnSolution(handle); }

double *clpcInfeasibilityRay(const ClpHandle *handle) {
  // The ray is a proof of infeasibility with one entry per row, so it is asked for just after that
  // outcome.
  if (handle->model->status() != kPrimalInfeasible) return nullptr;
  // Null also stands for an exception, for instance when the copy could not be allocated; a caller
  // cannot tell this from a missing ray.
  return clpGuarded<double *>(nullptr, nullptr, [handle] { return handle->model->infeasibilityRay(); });
}

double *clpcUnboundedRay(const ClpHandle *handle) {
  // Here the ray is a direction with one entry per column, along which the objective improves
  // without end.
  if (handle->model->status() != kDualInfeasible) return nullptr;
  return clpGuarded<double *>(nullptr, nullptr, [handle] { return handle->model->unboundedRay(); });
}

// Clp allocates rays with new[], so they need delete[] and not free. Null is accepted.
void clpcFreeRay(double *ray) { delete[] ray; }

// This and the infeasibility figures below come from Clp's last check of the solution. After
// changing values by hand, call clpcCheckSolution to bring them up to date.
int clpcPrimalFeasible(const ClpHandle *handle) { return handle->model->primalFeasible() ? 1 : 0; }
int clpcDualFeasible(const ClpHandle *handle) { return handle->model->dualFeasible() ? 1 : 0; }
double clpcSumPrimalInfeasibilities(const ClpHandle *handle) { return handle->model->sumPrimalInfeasibilities(); }
int clpcNumberPrimalInfeasibilities(const ClpHandle *handle) {
  return handle->model->numberPrimalInfeasibilities();
}
double clpcSumDualInfeasibilities(const ClpHandle *handle) { return handle->model->sumDualInfeasibilities(); }
int clpcNumberDualInfeasibilities(const ClpHandle *handle) { return handle->model->numberDualInfeasibilities(); }

double clpcDualBound(const ClpHandle *handle) { return handle->model->dualBound(); }
// Clp takes positive values only and otherwise keeps the bound it has.
void clpcSetDualBound(ClpHandle *handle, double value) { handle->model->setDualBound(value); }
double clpcInfeasibilityCost(const ClpHandle *handle) { return handle->model->infeasibilityCost(); }
// The weight of infeasibility in the primal simplex. As with the dual bound, a value that is not
// positive changes nothing.
void clpcSetInfeasibilityCost(ClpHandle *handle, double value) { handle->model->setInfeasibilityCost(value); }
int clpcPerturbation(const ClpHandle *handle) { return handle->model->perturbation(); }
// Clp ignores values outside its range; clpcPerturbation tells whether the new one was taken.
void clpcSetPerturbation(ClpHandle *handle, int value) { handle->model->setPerturbation(value); }
// The sign tells the method: negative for dual, positive for primal simplex.
int clpcAlgorithm(const ClpHandle *handle) { return handle->model->algorithm(); }
void clpcSetAlgorithm(ClpHandle *handle, int value) { handle->model->setAlgorithm(value); }
