// Pseudo-costs of the classic branch and bound: per variable the estimated
// objective change per unit of a down and an up branch.
#pragma once

#include <cstdint>

#include "context/context.h"

struct MINLPpseudo {
  ZV_context *pCtx;  // the model's context; not owned
  int32_t nNumVars;
  double *pDownValue;  // nNumVars values
  double *pUpValue;
};

// The first estimates: |objective gradient component| in both directions
// for integer and binary variables, -1 for continuous ones.
void PSEUDOinitFromGradient(const double objGrad[], MINLPpseudo *pseudo);
