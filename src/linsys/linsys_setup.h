// Back-end set-up of the two barrier systems: controls of the sparse solver
// and the sparsity pattern in the index layout of the back end.
#pragma once

#include "context/context.h"

void augLinsolverSetup(ZV_context *zc);
void barrierKKTlinsolverSetup(ZV_context *zc);
