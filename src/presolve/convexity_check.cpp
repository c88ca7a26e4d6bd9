#include "presolve/convexity_check.h"

int checkConvexity(ZV_context * /*zc*/, int /*mode*/, int32_t * /*convexKnown*/) { return 0; }
