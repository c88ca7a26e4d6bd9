// Inertia-controlled factorisation of the barrier KKT matrix: the expected
// count of negative eigenvalues, the budget of refactorisations and the loop
// that raises the Hessian shift until the factors show that count.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "context/context.h"

enum InertiaOutcome : int32_t {
  // The last attempt gave usable factors with the expected inertia.
  INERTIA_RIGHT = 0,
  // The last attempt gave usable factors with too many negative eigenvalues.
  INERTIA_WRONG = 1,
  // The last attempt left no usable factors.
  INERTIA_NO_FACTORS = 2,
};

// One attempt with the shift in hessShift: factorises with `expected`
// negative eigenvalues as the target (which it may change, after a switch
// of the KKT form) and tells whether the factors are usable and, if so,
// whether they show the right inertia.
struct InertiaAttempt {
  bool usable;
  bool rightInertia;
};
using InertiaAttemptFn = std::function<InertiaAttempt(ZV_context *, int32_t attempt, int32_t *expected)>;

// Negative eigenvalues the KKT matrix of the current form must show.
int32_t expectedNegativeEigenvalues(const ZV_context *zc);
// Further factorisations allowed after the first of a loop.
int32_t refactorBudget(const ZV_context *zc);
// 1 when the model is known or marked convex.
int modelMarkedConvex(const ZV_context *zc);

// Runs the loop: shifts 0, then rising proposals drawn from the last loop's
// shift, while the budget and hessShiftMax allow. Leaves hessShift,
// hessShiftLast, lastInertiaOk and refactorCount; shifts tried go to
// `tried` when given.
InertiaOutcome inertiaLoop(ZV_context *zc, const InertiaAttemptFn &attempt, std::vector<double> *tried = nullptr);

// The attempt of the sparse back ends: the switch from form 2 to form 1
// when asked for, assembly and factorisation of the KKT matrix.
InertiaAttempt kktInertiaAttempt(ZV_context *zc, int32_t attempt, int32_t *expected, bool earlierFailed);

// Whether the step may still be taken from usable factors of the wrong
// inertia: a BFGS Hessian, an LP, or a convex QP at iteration 0 (never on
// the dense-QR path).
bool wrongInertiaExempt(const ZV_context *zc);
