// Release of the MKL PARDISO handle of a barrier system.
#pragma once

#include "context/context.h"
#include "linsys/linsys_data.h"

// With an initialised handle: releases it (phase -1; a failure goes to
// pardisoErrorCheck) and marks it uninitialised. Nothing otherwise.
void releasePardisoHandle(ZV_context *zc, LinsysData *sys);
