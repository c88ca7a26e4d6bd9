// What the restarts of a barrier run keep from one run to the next: the
// points saved by the switch into and out of the feasibility problem, the
// options and values the switch restores, the residuals of its tests, and
// the point saved for a restart without cone identification.
#pragma once

#include <cstdint>

// The layout of the barrier iterate of a run, kept with the point saved in it.
struct BarrierLayoutSnapshot {
  int32_t numVars;
  int32_t numIneqRows;
  int32_t coneDim;
  int32_t numBoundRows;
  int32_t penaltyVarsEnd;
  int32_t numRelaxedEq;
  int32_t reformRows;
  int32_t numReformulated;
  int32_t numPrimal;
};

struct BarrierRestartState {
  // Switch point (iterate at the switch, main layout) and its capacity.
  double *switchPoint;
  int64_t switchPointLen;
  // Return point (iterate at the return, switched layout), also the saved
  // point of a restart without cone identification; its capacity, and 1
  // while it holds a cone restart point that the next run reads.
  double *restartPoint;
  int64_t restartPointLen;
  int32_t restartPointKeep;
  BarrierLayoutSnapshot mainLayout;
  BarrierLayoutSnapshot switchedLayout;
  // Options of the main problem, restored by the return.
  int32_t savedFeasible;
  int32_t savedPenaltycons;
  int32_t savedHonorbnds;
  int32_t savedMurule;
  int32_t savedRelaxcons;
  // Feasibility error at the switch; the switch-back test's previous
  // residual norm, feasibility error and barrier objective; the linearised
  // residual norm of the last accepted step.
  double feasErrAtSwitch;
  double residNormPrev;
  double feasErrPrev;
  double fBarPrev;
  double residLinNorm;
  // With complementarity pairs: their product sum kept with the switch
  // residual, and its linearisation along the last accepted step.
  double compMeasure;
  double compLinMeasure;
  // Presolved feasibility errors of the last three accepted trial points, newest first.
  double feasErrHistory[3];
  // numDual work values of the linearised residuals.
  double *residWork;
  int64_t residWorkLen;
  // Cones kept as cones by a restart without cone identification (always
  // none) and the barrier parameter carried across it.
  int32_t numRestartCones;
  double restartMu;
};
