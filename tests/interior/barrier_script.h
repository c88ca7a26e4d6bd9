// Scripted barrier runs: barrierSolveWith inside a real solve, with the step
// routines, the line search and the termination test replaced by the
// script's own, and the states the run went through recorded.
#pragma once

#include <functional>
#include <vector>

#include "context/context.h"
#include "interior/barrier_iteration_routines.h"
#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"

namespace zvtest {

struct BarrierScript {
  // Each routine left empty takes the default below.
  std::function<LinsysFactorStatus(ZV_context *)> factorAug;      // the real factorisation
  std::function<void(ZV_context *)> lsMultipliers;               // the real estimate
  std::function<void(ZV_context *, int reuse)> directStep;       // a zero step, usable
  std::function<int(ZV_context *)> cgStep;                       // the real -600 answer
  std::function<int(ZV_context *, int search)> lineSearch;       // accepts the current point
  std::function<void(ZV_context *, int call)> termination;       // stops at stopAt iterations
  int stopAt = 1;

  // What the run did.
  std::vector<int> states;
  std::vector<int> directReuse;
  int hessianEvals = 0;
  int searches = 0;
  int terminationCalls = 0;
};

// The trial point of an accepting search: xTrial = x (+ shift on x[0]) with
// its barrier values, stepState 12, stepResult 1.
void acceptPoint(ZV_context *zc, double shift = 0.0);
// Stops the run (terminationFlag 1, returnCode 0).
void stopRun(ZV_context *zc);

// Solves zc's model with the direct algorithm, presolve and output off and
// bar_initpt nearbnd (then `settings`), running barrierSolveWith on the
// script in the interior-point slot; `after` runs on the state after the run.
// Returns the solve's code.
int runScriptedBarrier(ZV_context *zc, BarrierScript &script, const IntSettings &settings = {},
                       const std::function<void(ZV_context *, BarrierState *)> &after = nullptr);

// True when `part` occurs in `all` as a contiguous run.
bool containsRun(const std::vector<int> &all, const std::vector<int> &part);

}  // namespace zvtest
