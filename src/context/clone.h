// Clones: contexts made from a parent to solve a sub-problem for it. A clone
// has its own memory, mutex and arrays; it shares only rootContext (the
// context the host created) and the pointers its creator hands over. Its
// kind says why it was made and sets the kind's flag.
//
// The copy routines may throw ZvFatalError (out of memory, or -501 when the
// parent holds a problem of an LP engine that cannot be loaded); the caller,
// running inside the parent's exported call, releases the clone with ZV_free.
#pragma once

#include "context/context.h"

// newContext for a clone: kind and flag set, options at their defaults,
// nothing resolved, solveState 0; neither freeMklBuffers nor rootContext is
// set. NULL (after the out-of-memory line) when memory is short.
ZV_context *newCloneContext(ZvPutsRoutine puts, void *userParams, CloneKind kind);

// A clone of parent with an empty model, in parent's family, printing through
// puts (with putsUserParams) when one is given; NULL when it cannot be made.
ZV_context *cloneSolverInstance(ZV_context *parent, ZvPutsRoutine puts, void *putsUserParams, void *userParams,
                                CloneKind kind);

// Options (those differing from their defaults, plus the evaluation and
// derivative choices), problem and model of parent into clone. Returns 0.
int copyModelAndParams(ZV_context *parent, ZV_context *clone, int copyIntegrality, int copyPresolved,
                       int copyLinearTermsRecord);

// The application problem of parent into clone. copyIntegrality 0 makes every
// variable continuous and drops the MIP incumbent; copyPresolved 1 also copies
// the presolved problem, its maps and data and the LP engine problems (and,
// with copyLinearTermsRecord 1, presolve's linear-term record). Names and the
// constraints' honour-bounds flags are not copied. Returns 0.
int copyProblem(ZV_context *parent, ZV_context *clone, int copyIntegrality, int copyPresolved,
                int copyLinearTermsRecord);
