// The tuner's clock and its time limit as its sub-solves see it at each
// evaluation.
#include "tuner/tuner_time_limit.h"

#include <algorithm>

#include "context/run_stop.h"
#include "linalg/timers.h"
#include "options/tuner_file.h"

namespace {

constexpr int kTunerWallSlot = 37;
constexpr int kTimeLimitFeasible = -401;
constexpr int kTimeLimitInfeasible = -411;

}  // namespace

double tunerElapsed(const ZV_context *parent) {
  return parent->timers != nullptr ? timerElapsed(parent->timers, kTunerWallSlot) : 0.0;
}

double tunerTimeLimitOf(const ZV_context *parent) {
  return std::min(parent->options.maxtime, parent->options.tuner_maxtime_real);
}

bool tunerTimeReached(const ZV_context *parent) { return tunerElapsed(parent) >= tunerTimeLimitOf(parent); }

int tunerCheckTimeLimit(ZV_context *parent) {
  // Only a run in progress has a running clock.
  if (parent->tunerBestSolve == nullptr || !tunerTimeReached(parent)) return 0;
  requestRunStop(parent);
  return tunerFeasibleFound(parent->tunerOptionSets) ? kTimeLimitFeasible : kTimeLimitInfeasible;
}
