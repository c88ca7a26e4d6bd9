// Model assembly before a solve: the application patterns of the model store
// (Jacobian, Hessian, residual Jacobian, objective gradient, with the
// positions of every term and callback entry), the check of constraints
// without any term, and the commit that makes the assembled state the
// baseline of the next solve.
#pragma once

#include "context/context.h"

// Constraints of app_cType -1 (no term, no callback): a constant outside its
// bounds by more than min(feastol, feastol_abs) fails the solve with -204
// (solveState 5); the others become linear and are counted in a warning.
// Returns 0 or -204.
int checkConstantConstraints(ZV_context *zc);

// The pending constant changes and the patterns that modelChangeLevel asks
// for, then checkConstantConstraints. 0 or -204; nothing is committed.
int assembleModel(ZV_context *zc);

// Records the assembled state as the baseline of the next solve and drops
// the pending deletions and constant changes; called once every check of
// the solve entry has passed.
void commitModelChanges(ZV_context *zc);
