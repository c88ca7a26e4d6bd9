// The linearised constraints of the CG normal step: A (the barrier Jacobian)
// and c (conResid), optionally stacked with the dense complementarity row
// b^T v + theta (b the gradient of the pair products over the presolved
// variables, theta their sum). Products, residual norms and least-norm
// solves of the stacked system.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/state/barrier_state.h"
#include "linalg/work_array.h"

// Below this |b^T p| the Schur correction of the complementarity row moves
// its denominator away from zero.
constexpr double kCompRowTinyDenominator = 1e-9;
constexpr double kCompRowDefaultShift = 1e-8;

// The denominator b^T p of the Schur correction: below 1e-9 in magnitude it
// is moved away from zero by regDelta (1e-8 when that is not positive) in
// the direction of its sign; an exact 0 counts as positive.
double compRowDenominator(double btp, double regDelta);

// x := the least-norm solution of A x = r (r numDual, x numPrimal), by the
// AUG system or by the dense QR factors of the Jacobian.
void barrierMinNormSolve(ZV_context *zc, const double *r, double *x);
// p := the projection of b (numPrimal) onto the null space of A.
void barrierNullSpaceProjection(ZV_context *zc, const double *b, double *p);

class NormalStepSystem {
 public:
  NormalStepSystem(ZV_context *zc, bool compRow);
  NormalStepSystem(const NormalStepSystem &) = delete;
  NormalStepSystem &operator=(const NormalStepSystem &) = delete;

  bool compRow() const { return compRow_; }
  // ||c||^2, with theta^2 in the complementarity-row form.
  double residualSq() const { return cNormSq_; }
  // ||c + A v|| (and the row: sqrt(||c + A v||^2 + (theta + b^T v)^2)).
  double residualNorm(const double *v) const;
  // out := A^T c (+ theta b).
  void gradient(double *out) const;
  // rows := A v and *extra := b^T v (0 without the row); returns their squared norm.
  double product(const double *v, double *rows, double *extra) const;
  // x := the least-norm solution of [A; b^T] x = [r; rExtra].
  void minNormSolve(const double *r, double rExtra, double *x);
  // The least-norm Newton step -[A; b^T]^+ [c; theta].
  void newtonStep(double *vN);

 private:
  ZV_context *zc_;
  BarrierState *bs_;
  bool compRow_;
  int32_t np_, nd_;
  double theta_ = 0.0;
  double cNormSq_ = 0.0;
  WorkArray<double> b_;     // the row over numPrimal
  WorkArray<double> p_;     // its projection onto the null space of A
  WorkArray<double> rows_;  // work over numDual
  bool haveP_ = false;
  double btp_ = 0.0;
};
