// The linear terms presolve keeps apart from the presolved problem, and the
// objective constant it moved out of the objective.
#pragma once

#include <cstdint>

struct PresolveLinearTerms {
  int64_t count;
  double *values;
  int32_t *vars;
  int32_t *cons;
  int64_t *positions;  // application Jacobian positions
  double *objCoefs;    // n entries, or NULL
};

// The record behind ZV_context::presolveLinearTerms.
struct PresolveLinearRecord {
  double objConstant;
  PresolveLinearTerms terms;
};
