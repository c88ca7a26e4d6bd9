// Complementarity singletons of doubleton equalities a_s x_s + x_o = rhs:
// the bounds the equation and x_o imply for x_s, its removal when they fix
// it (its partner then fixed at 0 when x_s is positive), and the record of
// the equation (operation 7) for the start values of x_s.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/techniques/singleton_vars.h"

// 0, or -205 when the fixed value lies outside the bounds of x_s or its
// partner, which a positive x_s forces to 0, cannot be 0.
int presolveDoubletonCons(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *exclude,
                          const ColumnData &cols);

// Postsolve of operation 7: an implied-fixed x_s strictly inside its own
// bounds is held by the equation (its partner x_o is then fixed), so the
// equation's multiplier takes the reduced cost of x_s and the bound
// multipliers of the fixed live entries take the change; r stays the dual
// residual. A kept x_s, or one at its own bound, is left to its fixed-variable
// record.
void postsolveCompSingleton(ZV_context *zc, const SingletonVarRecord &rec, double *residual, double *multipliers);
