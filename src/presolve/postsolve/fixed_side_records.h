// Records of inequalities that a singleton variable's objective fixed at one
// side (operation 16): the row's multiplier, which the equality leaves free
// in sign, is brought back to the sign of that side by the postsolve.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct FixedSideRecord {
  int32_t row;
  int32_t upperSide;  // 1: fixed at its upper side, 0: at its lower side
};

// Appends the record and pushes its operation (nothing when the presolve
// records no operations); 0 or the push's code.
int addFixedSideRecord(ZV_context *zc, PresolveData *pd, int32_t row, bool upperSide);
// Clips the row's multiplier to the sign of the side it was fixed at and
// moves the excess into the bound multipliers of the row's variables, which
// lie at the bounds that made the side implied whenever the sign is wrong.
// lambda: app_m row multipliers, then app_n bound multipliers.
void postsolveFixedSide(ZV_context *zc, const FixedSideRecord &rec, double *lambda);
