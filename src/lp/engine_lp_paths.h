// The CPLEX and Xpress paths of the LP subproblem: the LP brought into the
// context's first engine problem by load mode, solved, and returned with the
// engine-neutral status, solution and basis.
#pragma once

#include "context/context.h"
#include "lp/clp_lp_path.h"

void solveLpCplex(ZV_context *zc, const LpEngineArgs &a);
void solveLpXpress(ZV_context *zc, const LpEngineArgs &a);
