// The presolve state of one context: the operation stack that the point
// expansion, the solution unscaling and the postsolve replay from the top
// down, the counts of the finished presolve and the error record that
// ZV_get_presolve_error reports.
#pragma once

#include <cstdint>

#include "context/context.h"

// Kinds of reduction on the operation stack (4, 6, 8, 10 and 11 are unused).
enum PresolveOpType : int32_t {
  PRESOLVE_OP_FIXED_VAR = 1,
  PRESOLVE_OP_SINGLETON_CON = 2,
  PRESOLVE_OP_FORCING_CON = 3,
  PRESOLVE_OP_SINGLETON_VAR = 5,
  PRESOLVE_OP_COMP_SINGLETON = 7,
  PRESOLVE_OP_VAR_BOUND = 9,
  PRESOLVE_OP_IMPLIED_COMP = 12,
  PRESOLVE_OP_SIMPLE_SUBST = 13,
  PRESOLVE_OP_SUBST = 14,
  PRESOLVE_OP_IMPLIED_EQUALITY = 15,
};

// One reduction: its place on the stack, its kind and the position of its
// record in that kind's record vector.
struct PresolveOp {
  int32_t id;
  int32_t type;
  int32_t typeIndex;
};

struct PresolveOpStack {
  ZV_context *owner;
  PresolveOp *entries;
  int32_t capacity;
  int32_t top;  // index of the last entry, -1 when empty
};

// Components of the error record.
enum PresolveErrorComponent : int32_t {
  PRESOLVE_ERR_NONE = 0,
  PRESOLVE_ERR_VARIABLE = 1,
  PRESOLVE_ERR_CONSTRAINT = 3,
};

struct PresolveData {
  PresolveOpStack *opStack;
  int32_t passIndex;
  int32_t opsTotal;
  int32_t errComponent;
  int32_t errIndex;  // -1 when none
  int32_t errCode;
  double errViolation;
  // 1 when the reductions are recorded for the postsolve (not in a MIP
  // context, a node sub-context or a node sub-problem clone).
  int32_t recordOps;
};

// Clears the error record: no component, index -1, code 0, violation 0.
void clearPresolveError(PresolveData *pd);
