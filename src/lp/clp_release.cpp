// The binding has no simplex model of its own yet: a handle is one block from
// the typed allocators.
#include "lp/clp_release.h"

#include "context/alloc.h"

void freeClpHandle(void **handle) { freeBytes(handle); }
