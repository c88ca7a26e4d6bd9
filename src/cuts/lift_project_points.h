// Evaluations of the model at the points of a lift-and-project membership
// LP, and the copy of the context's point and values that the separator
// puts back when it is done.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/work_array.h"

// Values and first derivatives at the presolved point p (pre_n entries),
// through the presolved point, unscaleSolution and the evaluation path of
// every solve, the solve state marked as an evaluation request; pre_c and
// pre_jac then hold them. When the evaluation reports an error, the
// context's return code and solve state are put back and p, clamped into
// the variable bounds, is evaluated once more. true when an evaluation
// succeeded (p holds the point it was at).
bool liftProjectEvaluate(ZV_context *ctx, double p[]);

// The point, multipliers, values and derivatives of the context in both
// spaces and its transform state, as at construction; restore() puts them
// back.
class LiftProjectSavedPoint {
 public:
  explicit LiftProjectSavedPoint(ZV_context *ctx);
  void restore() const;

 private:
  ZV_context *ctx_;
  WorkArray<double> appX_, appL_, appC_, appGrad_, appJac_, preX_, preL_, preC_, preGrad_, preJac_;
  double appF_, preF_;
  int32_t transformState_, returnCode_, solveState_;
};
