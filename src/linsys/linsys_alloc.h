// Allocation, release and re-forming of the two barrier systems.
//
// With linsolver qr (both systems), shared storage (AUG) or an algorithm
// other than the direct one (KKT) a system has order 0 and no arrays.
// Allocation failures end the solve with -503.
#pragma once

#include <cstdint>

#include "context/context.h"

void allocaug(ZV_context *zc);
void freeaug(ZV_context *zc);
// Switches the AUG system to `form`; its next factorisation analyses anew.
void resetaug(ZV_context *zc, int32_t form);

void barrierKKTalloc(ZV_context *zc);
void barrierKKTfree(ZV_context *zc);
// Switches the KKT system to `form`; its next factorisation analyses anew.
void barrierKKTreset(ZV_context *zc, int32_t form);

// The teardown after a barrier run: the AUG PARDISO handle, then both systems.
void releaseLinearSystems(ZV_context *zc);
// Everything both records hold, whatever the options, and the records
// themselves (release of the context).
void destroyLinearSystems(ZV_context *zc);
