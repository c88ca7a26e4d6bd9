// Solving the LP of a Clp binding handle and reading the outcome, the
// solution, the basis statuses and the simplex tableau. Solution arrays belong
// to the model. Variables of the tableau queries: column j is j, the slack of
// row i is n + i.
#pragma once

#include "lp/clp_handle.h"

class ClpSolve;

// Clp's basis status codes.
enum ClpBasisCode : int {
  CLP_STATUS_FREE = 0,
  CLP_STATUS_BASIC = 1,
  CLP_STATUS_AT_UPPER = 2,
  CLP_STATUS_AT_LOWER = 3,
  CLP_STATUS_SUPERBASIC = 4,
  CLP_STATUS_FIXED = 5,
};

// Simplex solves: Clp's result (0 after an optimal solve), -99 or -100 on an
// exception. The dual and primal simplex take the handle's start/finish
// options; the initial solves run without presolve and leave SIGINT alone.
int clpcDual(ClpHandle *handle, int valuesPass);
int clpcPrimal(ClpHandle *handle, int valuesPass);
int clpcInitialPrimalSolve(ClpHandle *handle);
int clpcInitialDualSolve(ClpHandle *handle);
int clpcInitialBarrierSolve(ClpHandle *handle);
int clpcInitialBarrierNoCrossSolve(ClpHandle *handle);
int clpcInitialSolve(ClpHandle *handle);
int clpcInitialSolveWithOptions(ClpHandle *handle, ClpSolve *options);
int clpcCrash(ClpHandle *handle, double gap, int pivot);
// Low 3 bits of effort: the strategy; the rest: the number of passes.
void clpcIdiot(ClpHandle *handle, int effort);
void clpcCheckSolution(ClpHandle *handle);

// Outcome of the last solve.
int clpcStatus(const ClpHandle *handle);
void clpcSetProblemStatus(ClpHandle *handle, int status);
int clpcSecondaryStatus(const ClpHandle *handle);
void clpcSetSecondaryStatus(ClpHandle *handle, int status);
int clpcNumberIterations(const ClpHandle *handle);
int clpcIterationCount(const ClpHandle *handle);
void clpcSetNumberIterations(ClpHandle *handle, int iterations);
int clpcHitMaximumIterations(const ClpHandle *handle);
int clpcIsAbandoned(const ClpHandle *handle);
int clpcIsProvenOptimal(const ClpHandle *handle);
int clpcIsProvenPrimalInfeasible(const ClpHandle *handle);
int clpcIsProvenDualInfeasible(const ClpHandle *handle);
int clpcIsIterationLimitReached(const ClpHandle *handle);
int clpcIsPrimalObjectiveLimitReached(const ClpHandle *handle);
int clpcIsDualObjectiveLimitReached(const ClpHandle *handle);

// Solution.
double clpcObjectiveValue(const ClpHandle *handle);
double clpcGetObjValue(const ClpHandle *handle);
const double *clpcPrimalColumnSolution(const ClpHandle *handle);
const double *clpcPrimalRowSolution(const ClpHandle *handle);
const double *clpcDualRowSolution(const ClpHandle *handle);
const double *clpcDualColumnSolution(const ClpHandle *handle);
const double *clpcGetColSolution(const ClpHandle *handle);
const double *clpcGetRowActivity(const ClpHandle *handle);
const double *clpcGetRowPrice(const ClpHandle *handle);
const double *clpcGetReducedCost(const ClpHandle *handle);
// New copies of Clp's rays (rows after status 1, columns after status 2),
// null otherwise; released by clpcFreeRay.
double *clpcInfeasibilityRay(const ClpHandle *handle);
double *clpcUnboundedRay(const ClpHandle *handle);
void clpcFreeRay(double *ray);
int clpcPrimalFeasible(const ClpHandle *handle);
int clpcDualFeasible(const ClpHandle *handle);
double clpcSumPrimalInfeasibilities(const ClpHandle *handle);
int clpcNumberPrimalInfeasibilities(const ClpHandle *handle);
double clpcSumDualInfeasibilities(const ClpHandle *handle);
int clpcNumberDualInfeasibilities(const ClpHandle *handle);

// Basis statuses. The getters give -1 for an index outside the model; the
// setters ignore such an index and codes outside 0..5, and move the value to
// the bound the code names.
int clpcGetColumnStatus(const ClpHandle *handle, int column);
int clpcGetRowStatus(const ClpHandle *handle, int row);
void clpcSetColumnStatus(ClpHandle *handle, int column, int code);
void clpcSetRowStatus(ClpHandle *handle, int row, int code);
int clpcStatusExists(const ClpHandle *handle);
unsigned char *clpcStatusArray(const ClpHandle *handle);
void clpcCopyinStatus(ClpHandle *handle, const unsigned char *statuses);

// Tableau queries, valid right after a dual or primal solve with start/finish
// option 1: 1, or 0 when no factorisation is kept, the row is outside the
// model or Clp throws.
int clpcGetBasics(ClpHandle *handle, int *basics);
int clpcGetBInvARow(ClpHandle *handle, int row, double *rowOfBInvA, double *rowOfBInv);

// Simplex settings.
double clpcDualBound(const ClpHandle *handle);
void clpcSetDualBound(ClpHandle *handle, double value);
double clpcInfeasibilityCost(const ClpHandle *handle);
void clpcSetInfeasibilityCost(ClpHandle *handle, double value);
int clpcPerturbation(const ClpHandle *handle);
void clpcSetPerturbation(ClpHandle *handle, int value);
int clpcAlgorithm(const ClpHandle *handle);
void clpcSetAlgorithm(ClpHandle *handle, int value);

// The solve-options record of clpcInitialSolveWithOptions.
ClpSolve *clpcSolveOptionsNew();
void clpcSolveOptionsDelete(ClpSolve *options);
void clpcSolveOptionsSetSpecialOption(ClpSolve *options, int which, int value, int extraInfo);
int clpcSolveOptionsGetSpecialOption(const ClpSolve *options, int which);
void clpcSolveOptionsSetSolveType(ClpSolve *options, int type, int extraInfo);
int clpcSolveOptionsGetSolveType(ClpSolve *options);
void clpcSolveOptionsSetPresolveType(ClpSolve *options, int type, int extraInfo);
int clpcSolveOptionsGetPresolveType(ClpSolve *options);
int clpcSolveOptionsGetPresolvePasses(const ClpSolve *options);
int clpcSolveOptionsGetExtraInfo(const ClpSolve *options, int which);
void clpcSolveOptionsSetInfeasibleReturn(ClpSolve *options, int value);
int clpcSolveOptionsInfeasibleReturn(const ClpSolve *options);
// Presolve techniques 0..9: 1 when on.
int clpcSolveOptionsSwitch0(const ClpSolve *options);
int clpcSolveOptionsSwitch1(const ClpSolve *options);
int clpcSolveOptionsSwitch2(const ClpSolve *options);
int clpcSolveOptionsSwitch3(const ClpSolve *options);
int clpcSolveOptionsSwitch4(const ClpSolve *options);
int clpcSolveOptionsSwitch5(const ClpSolve *options);
int clpcSolveOptionsSwitch6(const ClpSolve *options);
int clpcSolveOptionsSwitch7(const ClpSolve *options);
int clpcSolveOptionsSwitch8(const ClpSolve *options);
int clpcSolveOptionsSwitch9(const ClpSolve *options);
void clpcSolveOptionsSetSwitch0(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch1(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch2(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch3(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch4(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch5(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch6(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch7(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch8(ClpSolve *options, int on);
void clpcSolveOptionsSetSwitch9(ClpSolve *options, int on);
int clpcSolveOptionsPresolveActions(const ClpSolve *options);
// Replaces the low 16 bits of the presolve word.
void clpcSolveOptionsSetPresolveActions(ClpSolve *options, int actions);
int clpcSolveOptionsSubstitution(const ClpSolve *options);
void clpcSolveOptionsSetSubstitution(ClpSolve *options, int value);
