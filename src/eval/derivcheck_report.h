// The comparison of one variable's derivatives with their difference
// quotients and the messages of the elements that differ.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "eval/column_groups.h"

// The Jacobian the checker compares: the constraint Jacobian or, for a
// least-squares model, the residual Jacobian, grouped by variable.
class CheckJacobian {
 public:
  CheckJacobian(ZV_context *zc, bool residuals);
  int32_t rowOf(int64_t k) const;
  int32_t varOf(int64_t k) const;

  ZV_context *const zc;
  const bool residuals;
  const int32_t rows;
  const int64_t nnz;
  const ColumnGroups columns;
  WorkArray<int32_t> marks;  // rows met in the current column
};

// The values a quotient is taken from: those at the reference point and at
// the second point, and the divisor.
struct FirstDiffPoints {
  double fRef;
  double fSecond;
  const double *cRef;
  const double *cSecond;
  double divisor;
};

// 1 when an objective-gradient or Jacobian element of variable i, or a
// nonzero derivative outside the Jacobian pattern, was reported, else 0.
int reportFirstDerivativeDiff(CheckJacobian &jac, int32_t i, int applyAbs, const double *refGrad, const double *refJac,
                              const FirstDiffPoints &p, double absTol, double relTol, double *maxObj, double *maxJac);

// The Hessian stored by the application problem, grouped by its second
// (larger) variable.
class CheckHessian {
 public:
  explicit CheckHessian(ZV_context *zc);
  ZV_context *const zc;
  const ColumnGroups columns;
  WorkArray<int32_t> marks;
};

// Hessian column i (request EVALH, with the user's Hessian values) or the
// whole product (request EVALHV, with the user's product) against the
// quotient of the Lagrangian gradients gRef and gSecond; 1 when something
// was reported.
int reportSecondDerivativeDiff(CheckHessian &hess, int32_t i, int kind, const double *gRef, const double *gSecond,
                               const double *user, double relTol, double divisor, double *maxH);
