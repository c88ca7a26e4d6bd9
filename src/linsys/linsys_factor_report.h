// Outcome of a factorisation loop: the status lines and the verdict on the
// factors.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_factor_status.h"

// The verdict on the last back-end status: negative is a failure, except the
// MA57 stop at the negative-pivot limit.
LinsysFactorStatus factorVerdict(int64_t status);

// A failed analysis or factorisation of the system named `name` ("AA" or
// "WA"): augFactored cleared, the return code -522 after an "ERROR: " line.
LinsysFactorStatus reportAugFailure(ZV_context *zc, const char *name, int64_t status);
