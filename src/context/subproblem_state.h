// Two settings the mixed-integer code makes on a node subproblem context:
// its subproblem mode (2: a re-solve whose structure is unchanged, only
// bounds, start point and basis) and the variable bounds its finite
// differences keep to.
#pragma once

#include <cstdint>

#include "context/context.h"

// Stores the mode under the context's lock.
void setSubproblemMode(ZV_context *zc, int32_t mode);
// Copies n lower and / or upper values (a NULL side is left alone) into
// app_xNodeLoBnds / app_xNodeUpBnds; a node subproblem's solve then keeps
// its difference steps inside them.
void setNodeBounds(ZV_context *zc, const double lower[], const double upper[]);
