// Watchdog of the barrier line search: the point saved before a
// non-monotone step, which the barrier loop restores when the next
// iteration does not make up for it.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when the watchdog point was saved (the step may be taken whatever its
// merit), 0 when no watchdog step is allowed now.
int32_t watchdogSave(ZV_context *zc);
