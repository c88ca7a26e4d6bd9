// Entries of the techniques still to come: each leaves the problem as it is.
#include "presolve/presolve_techniques.h"

void presolveStructuredBigMCoefficients(ZV_context *, PresolveData *) {}
int presolveStrengthenVarCoeff(ZV_context *, PresolveData *) { return 0; }
int presolveSimpleSubstitution(ZV_context *, PresolveData *, const int32_t *) { return 0; }
int presolveSubstitution(ZV_context *, PresolveData *, const int32_t *) { return 0; }
