// Release of the presolve records a context holds. Each routine accepts NULL.
#pragma once

#include "context/context.h"

// Frees the presolve data with all its record vectors (the caller resets its pointer).
void freePresolveData(ZV_context *zc, PresolveData *data);

// Frees the presolved linear-term record and its arrays; sets *terms to NULL.
void freePresolveLinearTerms(void **terms);

// Frees the arrays of an evaluation linear-term record and resets its count;
// the caller frees the record itself.
void freeLinearTerms(void *record);
