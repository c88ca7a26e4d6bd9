// Barrier multipliers mapped to the multipliers of the presolved problem.
#pragma once

#include "context/context.h"

// out (pre_m + pre_n): equality rows change sign, inequality rows keep it
// when upper-type and change it otherwise, cone rows give 0; variable k
// gets (upper bound row) - (lower bound row), or minus its fixed-row
// multiplier when fixed, 0 when free.
void barrierToAppMultipliers(ZV_context *zc, const double *lambda, double *out);
