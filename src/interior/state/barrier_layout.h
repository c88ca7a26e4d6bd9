// Layout of the barrier problem for one barrier run: back ends, dimensions,
// linear-system forms and storage, arrays, and the patterns the linear
// systems are built from.
#pragma once

#include <cstdint>

#include "context/context.h"

// Back ends, dimensions, forms (restartKind: the kind of this barrier run),
// storage mode, Hessian counts, filter capacity and the barrier arrays.
void sizeBarrierProblem(ZV_context *zc, int32_t restartKind);
// Bounds and bound rows, the Jacobian pattern, the form-3 elimination and
// the Hessian pattern (direct algorithm). Returns 0, or the failing result
// of the form-3 set-up.
int buildBarrierPatterns(ZV_context *zc);
// Storage and back-end set-up of the linear systems (none with qr; no AUG
// storage of its own when shared; KKT only under the direct algorithm).
void setUpLinearSystems(ZV_context *zc);
