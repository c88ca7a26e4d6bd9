// Entries of the techniques still to come: each leaves the problem as it is.
#include "presolve/presolve_techniques.h"

int presolveParallelRows(ZV_context *, PresolveData *) { return 0; }
int presolveDependentRows(ZV_context *, PresolveData *, int32_t) { return 0; }
void presolveImpliedComplementarity(ZV_context *, PresolveData *) {}
