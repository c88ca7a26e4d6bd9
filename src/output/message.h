// The message function of a context: printf-like output routed by the
// context's output options (nothing at outlev 0).
#pragma once

#include "context/context.h"

void logMessage(ZV_context *zc, const char *format, ...) __attribute__((format(printf, 2, 3)));
