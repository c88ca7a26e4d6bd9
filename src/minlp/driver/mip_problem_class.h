// The problem-class flags of a mixed-integer solve, computed from the model's
// function types and convexity markings, and the warnings for models the
// branch and bound only treats as a heuristic.
#pragma once

#include "zorvan.h"

namespace zorvan {

struct MipProblemFlags {
  int linear = 0;     // constant or linear objective and constraints, no complementarity
  int quadratic = 0;  // objective at most quadratic, constraints constant or linear
  int convex = 0;     // marked convex in the sense of the objective and of every bound
};

MipProblemFlags mip_problem_flags(const ZV_context *zc);

// A linear or quadratic model (flags) asked to run a method above 1 runs the
// task-based branch and bound instead, with its notice.
void switch_to_branch_and_bound(ZV_context *zc, const MipProblemFlags &flags);

// The non-convexity warnings with their common tail (MINLPwarnNonconvex).
void warn_nonconvex(ZV_context *zc);

// Moves start values outside their bounds onto them and reports how many
// moved (MINLPshiftStartPoint).
void shift_start_point(ZV_context *zc, double *x);
// The same moves, then every integer and binary value rounded to its nearer
// integer inside the bounds (MISQPshiftStartPoint); roundings are not counted.
void misqp_shift_start_point(ZV_context *zc, double *x);

}  // namespace zorvan
