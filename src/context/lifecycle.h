// Creation and release of contexts.
#pragma once

#include "context/context.h"

// Allocates and initialises a context; NULL (and -503 in *rc) when memory is short.
ZV_context *newContext(ZvPutsRoutine puts, void *userParams, int *rc);

// The algorithm choice of a new context: nothing resolved yet, the active-set
// trust radius at its start value. The caller holds the context mutex.
void resetResolvedAlgorithm(ZV_context *zc);

// Gives a context made for the ZV_ builders its empty model and the start
// values of the model members; -1 when the model cannot be created.
int initModel(ZV_context *zc);

// Zero-fills the solve work area (from solveWorkBegin to the end of the record).
void clearSolveWork(ZV_context *zc);

// Releases the model built through the ZV_ builders (nothing when there is none).
void releaseModel(ZV_context *zc);

// Releases everything the context owns and the context itself; the caller
// holds the context's mutex, which is released and destroyed here.
void releaseContext(ZV_context *zc);

// Number of contexts alive in the process (roots and clones).
int liveContextCount();
