// Restart and switch decisions of the barrier iteration: none is taken in
// this build (barrierRestart 0, the switch tests false, the cone steps empty).
#include "interior/barrier_restart_hooks.h"

int barrierRestart(ZV_context *) { return 0; }
bool testSwitchToFeasProblem(ZV_context *) { return false; }
void switchToFeasProblem(ZV_context *) {}
bool testSwitchBack(ZV_context *) { return false; }
void switchBackFromFeasProblem(ZV_context *) {}
void updateSwitchResid(ZV_context *, const double *, const double *) {}
void linearizedSwitchResid(ZV_context *, const double *) {}
void pickSOConeConsForRestart(ZV_context *) {}
void restoreRestartConeDuals(ZV_context *) {}
