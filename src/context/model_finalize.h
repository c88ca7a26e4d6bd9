// Finalisation of the model store before a solve.
//
// finalizeModelStore applies the pending constant and term changes, sorts the
// Jacobian, Hessian and residual-Jacobian lists, gives every entry its
// position in the application value arrays (entries naming the same pair
// share one), rebuilds the application patterns (app_jacIndex*,
// app_hessIndexVars*, rsd_jacIndex*), the objective gradient pattern and the
// stores' views, and records the baseline for the next change. Which lists
// are rebuilt depends on modelChangeLevel.
#pragma once

#include "context/context.h"

void finalizeModelStore(ZV_context *zc);
// finalizeModelStore without the closing commitModelStore, for a solve that
// commits only after its remaining checks.
void assembleModelPatterns(ZV_context *zc);

// Records the current counts as those of the last solve and drops the
// pending changes; finalizeModelStore ends with it.
void commitModelStore(ZV_context *zc);
