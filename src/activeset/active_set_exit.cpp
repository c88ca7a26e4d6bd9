// The exit of the active-set loop: the solve is over.
#include "activeset/active_set_loop_helpers.h"

void misqpRestoreIncumbent(ZV_context *zc) { zc->solveState = SOLVE_STATE_DONE; }
