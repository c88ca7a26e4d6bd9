// Start point of a non-convex QCQP from an auxiliary model solved on a clone.
#pragma once

#include "context/context.h"

// 1 after copying the auxiliary model's solution into x, else 0 with x
// unchanged. The auxiliary models are not built yet: always 0.
int ncvxQcqpInit(ZV_context *zc, double *x);
