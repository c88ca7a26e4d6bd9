// Filling an options block with the defaults of the parameter table.
#pragma once

#include "context/context.h"

// Every option slot of the context to its table default. String slots lose their
// old copy and get a fresh copy of the default text (every string default is unset).
void resetOptionsToDefaults(ZV_context *zc);
