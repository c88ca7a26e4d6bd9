// One factorisation and one solve of an active-set system with the method's
// back end (MA27, MA57 or PARDISO), on the coordinate storage of the system.
#pragma once

#include "activeset/active_set_state.h"

// Analyses and factorises; true when the back end reports the matrix
// singular. Sets sys.negEig from the back end's inertia report.
bool factorActiveSetSystem(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &sys, const char *label,
                           int64_t *negEig);
// v := K^-1 v (one pass, non-finite results set to 0).
void solveActiveSetSystem(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &sys, const char *label, double *v);
// MA57 with its storage loop; INFO is left in sys.ma57Info.
void factorActiveSetMa57(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &sys, const char *label);
// Grows the entry storage of sys to hold nnz entries and vectors of order.
void reserveActiveSetSystem(ZV_context *zc, ActiveSetSystem &sys, int64_t nnz, int32_t order);
// The CSR upper-triangle copy that PARDISO takes, from the coordinates.
void compressActiveSetSystem(ZV_context *zc, ActiveSetSystem &sys, int zeroBased);
// The solve with refinement shared by both systems.
void refineActiveSetSolve(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &sys, const char *label, double *v,
                          int refineSteps);
// The regularisation d of a build (0 unless the trigger is set).
double activeSetRegValue(ZV_context *zc, ActiveSetState *as, bool trigger, const char *label);
