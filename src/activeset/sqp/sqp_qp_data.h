// State of the SQP variant of the active-set method: the base Hessian of
// the QP subproblem (one triangle, 0-based), its convexification shift and
// counters, the nested solves' count, and the SQP backtracking record.
#pragma once

#include <cstdint>
#include <vector>

struct SqpQpData {
  // The method's Hessian model at the iterate of the last SQP set-up, with
  // 1e-8 on its diagonal (qpBaseHessNnz entries).
  std::vector<int32_t> hessFirst, hessSecond;
  std::vector<double> hessValues;
  int64_t baseHessNnz = 0;
  // Convexification shift of the QP (kktRegularization) and its control.
  double shift = 0.0;
  int32_t shiftOscillations = 0, shiftDecreased = 0;
  // Nested solves: the number so far (numbers the log file) and the code of
  // the last one.
  int32_t solveCount = 0, lastResult = 0;
  // A QP step showed the model unbounded (sqpStepRayPassesObjrange).
  int32_t unboundedRay = 0;
  int32_t sqpFallback = 0, skipEqp = 0;
  // SQP backtracking: merit model slope along the QP step, merit at x and at
  // the trial, the previous trial's merit and length, the first cut.
  double slope = 0.0, meritAtZero = 0.0, meritAtAlpha = 0.0;
  double prevMerit = 0.0, prevAlpha = 0.0, alphaSlot = 0.0, firstFactor = 0.0;
  // An SQP trial was rejected for good: the iteration starts again as an
  // SLQP one, without the end-of-iteration steps.
  int32_t repeatIteration = 0;
};
