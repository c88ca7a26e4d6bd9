// Rebuild of the limited-memory correction of the KKT solves after a KKT
// factorisation under hessopt lbfgs.
#pragma once

#include "context/context.h"

// Does nothing until the limited-memory KKT correction is part of the build.
void lmKKTupdate(ZV_context *zc);
