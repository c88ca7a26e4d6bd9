// The normal step of a CG (trust-region) barrier step: a dogleg between the
// Cauchy point and the least-norm Newton step for min ||c + A v|| within
// ||v|| <= 0.8 radius. Types: 1 zero gradient, 2 no reduction (v = 0),
// 3 Cauchy, 4 Cauchy cut by the slack bound, 5 Cauchy fallback, 6 dogleg,
// 7 dogleg cut by the slack bound, 8 Newton, 10 truncated Newton.
#pragma once

#include <cstdint>

#include "context/context.h"

enum NormalStepType : int32_t {
  NORMAL_ZERO = 1,
  NORMAL_NO_REDUCTION = 2,
  NORMAL_CAUCHY = 3,
  NORMAL_CAUCHY_CUT = 4,
  NORMAL_CAUCHY_FALLBACK = 5,
  NORMAL_DOGLEG = 6,
  NORMAL_DOGLEG_CUT = 7,
  NORMAL_NEWTON = 8,
  NORMAL_NEWTON_TRUNCATED = 10,
};

// The debug code of a type, padded to four characters.
const char *normalStepCode(int32_t type);

// The variant of the cg algorithm. v, newtonStep: numPrimal; *reduction =
// ||c|| - ||c + A v||. The residual after the step goes to the CG record.
void barrierNormalStepCg(ZV_context *zc, double *maxAngle, double *v, double *normSq, double *newtonStep,
                         double *reduction, int32_t *type);
// The variant of the direct algorithm's trust-region steps: slack components
// kept at -tau/2 or above, a masked gradient direction where rows must not
// move, and with compRow the complementarity row stacked on the system.
void barrierNormalStep(ZV_context *zc, double *maxAngle, double *v, double *normSq, double *newtonStep,
                       double *reduction, int32_t *type, int compRow);

// Whether the direct variant masks its gradient direction.
bool normalStepMasked(const ZV_context *zc);
// atc := A^T c and s := -mask(A A^T c) (numDual): the rows that must not move
// (inequality rows in the feasible mode, rows of variables honouring their
// bounds, bound rows of elastic variables) are zero.
void maskedConstraintGradient(ZV_context *zc, const double *c, double *atc, double *s);
// rows (numDual) with the masked rows set to 0.
void applyConstraintMask(ZV_context *zc, double *rows);
