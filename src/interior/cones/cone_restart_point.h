// Restart of a barrier run without cone identification: the point of the
// run with cones is saved with its cones turned into constraint slacks and
// multipliers, and the restarted run (cones as ordinary constraints)
// starts from it.
#pragma once

#include "context/context.h"

// Saves the restart point when the run restarts without cone identification
// (restartKind 8, cones present) and counts the restart.
void pickSOConeConsForRestart(ZV_context *zc);
// The same for a restart barrierRestart has already counted.
void saveConeRestartPoint(ZV_context *zc);
// Cones kept for the restarted run: none, so its cone counts are 0.
void rebuildRestartCones(ZV_context *zc);
// Initial point of the restarted run from the saved point.
void restoreRestartPoint(ZV_context *zc);
// Dual blocks of the restarted run's cones; releases a point still kept.
void restoreRestartConeDuals(ZV_context *zc);
