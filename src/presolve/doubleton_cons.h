// Complementarity singletons of doubleton equalities a_s x_s + x_o = rhs:
// the bounds the equation and x_o imply for x_s, its removal when they fix
// it (its partner then fixed at 0 when x_s is positive), and the record of
// the equation (operation 7) for the start values of x_s.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/singleton_vars.h"

// 0, or -205 when the fixed value lies outside the bounds of x_s.
int presolveDoubletonCons(ZV_context *zc, PresolveData *pd, int32_t pass, const int32_t *exclude,
                          const ColumnData &cols);
