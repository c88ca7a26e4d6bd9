// Values of the AUG matrix in its own storage for the current iterate.
#pragma once

#include "context/context.h"

void formaug(ZV_context *zc);
