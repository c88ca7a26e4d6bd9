#include "options/param_defaults.h"

void resetOptionsToDefaults(ZV_context *zc) { zc->options.outlev = 2; }
