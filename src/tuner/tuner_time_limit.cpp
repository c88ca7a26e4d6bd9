// The tuner's time limit as its sub-solves see it at each evaluation.
#include "tuner/tuner_time_limit.h"

#include "eval/run_limits.h"
#include "options/tuner_file.h"
#include "tuner/tuner_best_solve.h"

namespace {

constexpr int kTimeLimitFeasible = -401;
constexpr int kTimeLimitInfeasible = -411;

}  // namespace

int tunerCheckTimeLimit(ZV_context *parent) {
  // Only a run in progress has a running clock.
  if (parent->tunerBestSolve == nullptr || !tunerTimeReached(parent)) return 0;
  requestRunStop(parent);
  return tunerFeasibleFound(parent->tunerOptionSets) ? kTimeLimitFeasible : kTimeLimitInfeasible;
}
