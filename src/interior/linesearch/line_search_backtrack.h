// Backtracking variant of the barrier line search.
#pragma once

#include "context/context.h"

// 0, or -1 when formfc or a Hessian-vector product failed. On acceptance
// stepState 12 and stepResult 1 with the new point in xTrial (and
// lambdaLS); otherwise stepState is unchanged and descentOk tells whether
// the search stopped on a negative predicted reduction.
int lineSearchBacktrack(ZV_context *zc);
