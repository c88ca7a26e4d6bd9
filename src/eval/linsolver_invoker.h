// The one call of the host linear-solver routine: one request for one phase
// (LinsolverTask) of one linear system (linsysID 0 AUG, 1 KKT).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "zorvan.h"

// Return codes of invokeLinsolverCallback.
constexpr int kLinsolverCallbackOk = 0;
constexpr int kLinsolverCallbackDeclined = -522;
constexpr int kLinsolverCallbackFailed = -500;

// rowStart (n + 1) and colIndex (rowStart[n] - 1 entries) are 1-based; the
// host sees them 0-based and they are 1-based again on return, whatever the
// outcome. Phase 2 writes max(0, host negeig) to *negeig; phase 3 copies the
// host's n solution values into `solution`. Returns 0, -522 (the host
// declined the system at phase 1) or -500 (missing routine, host failure, or
// a factorisation without inertia under algorithms 1 and 4). Leaves the
// return code and solve state of the context alone.
int invokeLinsolverCallback(ZV_context *zc, int32_t linsysID, int32_t task, int32_t n, int32_t primalSize,
                            int32_t *colIndex, int64_t *rowStart, double *values, double *rhs, int32_t *negeig,
                            double *solution);
