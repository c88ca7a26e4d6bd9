/*
 * Puts the per-run termination record into its starting state, carrying two solve-wide entries
 * over from earlier runs.
 */
#include "interior/termination/barrier_termination_state.h"

#include <cfloat>

void resetBarrierTermState(BarrierTermState *t, bool firstRun) {
  // Copied first because the assignment below zeroes the whole struct.
  const int32_t stationary = t->infeasStationaryCount, recorded = t->bestRecorded;
  *t = BarrierTermState{};
  if (!firstRun) {
    t->infeasStationaryCount = stationary;
    t->bestRecorded = recorded;
  }
  t->objHistoryMaxAbs = -DBL_MAX;
  t->minFeasErr = DBL_MAX;
  t->multEstimateKind = 2;
}
