// The "Problem Characteristics" block printed before an algorithm starts.
#pragma once

#include "context/context.h"

// Fills zc->probClass from the application model and, unless the solve is
// quiet, prints the block (with a presolved column when presolve is on and
// either the model has no integer variables or mip_method is 1 or 3).
void printProblemCharacteristics(ZV_context *zc);
