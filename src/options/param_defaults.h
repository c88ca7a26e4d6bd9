// Filling an options block with the defaults of the parameter table.
#pragma once

#include "context/context.h"

// Every option slot of the context to its default; string options are unset.
void resetOptionsToDefaults(ZV_context *zc);
