// Mixed-integer rounding separation in the tree (family 6): the rows of a
// node's row set are laid out with the variable types for a rounding step,
// whose rows would go to the node's pool. The rounding step derives none,
// so no rounding cut is offered: the separator keeps its family record.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

// ctx the mixed-integer context, sub the node relaxation with its point x,
// rowSet the node's separation rows: the rows with a finite upper side
// inside the appended-row window that are candidates at x are laid out; the
// rounding cuts violated at x would all go to pool. lambda and extra are not
// used. Without force the record's skip counter may skip the node; under
// automatic skipping a run that finds nothing sets the period to 32.
// Returns 0.
int CUTSaddMirTree(ZV_context *ctx, ZV_context *sub, const double x[], const double lambda[], void *extra,
                   CUTSpool *pool, CUTSrowSet *rowSet, int32_t force);
