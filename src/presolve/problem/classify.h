// Classification of the presolved problem: bound kinds of variables and
// constraints with their counts, the problem class and its convexity.
#pragma once

#include <cstdint>

#include "context/context.h"

enum BoundKind : int32_t {
  BOUND_FREE = 0,
  BOUND_LOWER = 1,
  BOUND_UPPER = 2,
  BOUND_RANGE = 3,
  BOUND_EQUAL = 4,
};

// Bounds beyond +-range are infinite; two finite bounds equal within the
// relative tolerance 2^-51 make kind 4.
int32_t boundKindOf(double lo, double up, double range);

// pre_xBoundKind with pre_nFixedVars, pre_nFiniteBnds and pre_nFreeVars.
void classifyVarBounds(ZV_context *zc);

// Fills the kinds, counts and class flags of the presolved problem and
// decides its convexity (running the convexity check for a QP or QCQP when
// the option convex is auto). pre_xBoundKind and conType must exist.
void classifyPresolvedProblem(ZV_context *zc);
