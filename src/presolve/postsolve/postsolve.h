// The postsolve after the last algorithm run: the operation stack replayed
// from the most recent reduction to the first, each reduction giving the
// multipliers its removal hid (written into app_l).
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"

// Nothing when pd's recordOps is 0. Logs at presolve_dbg 1 and 2.
void presolvePostProcess(ZV_context *zc, PresolveData *pd);
