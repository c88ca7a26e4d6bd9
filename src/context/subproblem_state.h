// Settings the mixed-integer code makes on a subproblem context: its
// subproblem mode (2: a re-solve whose structure is unchanged, only bounds,
// start point and basis), the variable bounds its finite differences keep
// to, and the marks of the continuous variables it adds.
#pragma once

#include <cstdint>

#include "context/context.h"

// Stores the mode under the context's lock.
void setSubproblemMode(ZV_context *zc, int32_t mode);
// Copies n lower and / or upper values (a NULL side is left alone) into
// app_xNodeLoBnds / app_xNodeUpBnds; a node subproblem's solve then keeps
// its difference steps inside them.
void setNodeBounds(ZV_context *zc, const double lower[], const double upper[]);
// Marks continuous variable index (app_xType 0) as one the search added
// (flag non-zero) or not, creating app_xContinuousFlags (n zeros) on first
// use; an index outside 0..app_n-1 and an integer or binary variable are
// left alone.
void setContinuousVarFlag(ZV_context *zc, int32_t index, int32_t flag);
