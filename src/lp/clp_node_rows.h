// Rows added to the LP of a solved branch-and-bound node (cuts appended as
// new constraints since Clp last saw the model): they are appended to the
// Clp model before a load of every part, so that the engine keeps its basis
// for the old rows and the new rows start basic.
#pragma once

#include "context/context.h"
#include "lp/clp_handle.h"
#include "lp/clp_lp_path.h"

// True for a node sub-problem (subproblemMode 2) whose model changed since
// its last solve and whose Clp model has the LP's columns but fewer rows.
bool clpNodeRowsAdded(const ZV_context *zc, const ClpHandle *h, const LpEngineArgs &a);

// Appends rows from the model's row count up to a.nrows with their bounds.
// Their entries are the presolved Jacobian entries past the model's element
// count, each placed in the row of its constraint less the old row count; an
// entry of an older row is left out (with debug 1: "ERROR: Bad row value in
// LP subproblem!"). Out of memory takes the LP engines' exit.
void clpAddNodeRows(ZV_context *zc, ClpHandle *h, const LpEngineArgs &a);
