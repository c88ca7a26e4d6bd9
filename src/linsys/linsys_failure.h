// Fatal failures of the linear-solver back ends: the message, the return
// code and the finished solve state, then ZvFatalError carries the code
// back to the exported call.
#pragma once

#include <cstdint>

#include "context/context.h"

// Returns for error >= 0, -4 and -7 (pivot trouble handled by the
// factorisation); -2 and -9 end the solve with -503, any other error with -522.
void pardisoErrorCheck(ZV_context *zc, int32_t error);

// Ends the solve with -522 after a failing host linear-solver callback.
[[noreturn]] void linsolverCallbackFatal(ZV_context *zc, int32_t linsysID, int32_t callbackResult);
