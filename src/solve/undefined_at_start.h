// The message of a constraint whose value is undefined at the initial
// point, shared by the algorithms that check their start.
#pragma once

#include <cstdint>

#include "context/context.h"

// The host's constraint of presolved row i (a split row's companion maps to
// the same constraint); i itself when no host constraint maps to it.
int32_t hostConstraintOfRow(const ZV_context *zc, int32_t i);

// Logs that presolved row i is undefined at the initial point, naming the
// host's constraint (its name when names exist, else its index).
void logUndefinedConstraintAtStart(ZV_context *zc, int32_t i);
