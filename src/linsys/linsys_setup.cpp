// Back-end set-up of the barrier systems. The controls and patterns join
// with the assembly of the values; until then a system keeps the storage
// its allocation gave it.
#include "linsys/linsys_setup.h"

void augLinsolverSetup(ZV_context *) {}
void barrierKKTlinsolverSetup(ZV_context *) {}
