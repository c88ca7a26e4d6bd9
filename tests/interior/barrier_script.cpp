/*
 * Runs the barrier iteration inside a real solve with some of its routines replaced by wrappers
 * that record each call and then hand over to the test's script. runScriptedBarrier publishes the
 * script through a file-wide pointer, because the wrappers receive only the context, and clears it
 * once the solve returns. Scripted runs therefore must not overlap or nest.
 */
#include "interior/barrier_script.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/state/barrier_slacks.h"
#include "interior/barrier_solve.h"
#include "zorvan.h"

namespace zvtest {

namespace {

BarrierScript *current = nullptr;

LinsysFactorStatus factorAug(ZV_context *zc) {
  return current->factorAug ? current->factorAug(zc) : defaultBarrierIterationRoutines().factorAug(zc);
}

void lsMultipliers(ZV_context *zc) {
  if (current->lsMultipliers) {
    current->lsMultipliers(zc);
  } else {
    defaultBarrierIterationRoutines().lsMultipliers(zc);
  }
}

void directStep(ZV_context *zc, int reuse) {
  // Logged before the script's own routine gets a say, so directReuse covers scripted and default
  // steps alike.
  current->directReuse.push_back(reuse);
  if (current->directStep) return current->directStep(zc, reuse);
  BarrierState *bs = zc->barrierState;
  std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
  std::fill(bs->dualStep, bs->dualStep + bs->numDual, 0.0);
  bs->directStepOk = 1;
  bs->directRetryRequest = 0;
  bs->stepFrac = 1.0;
}

int cgStep(ZV_context *zc) {
  return current->cgStep ? current->cgStep(zc) : defaultBarrierIterationRoutines().cgStep(zc);
}

int lineSearch(ZV_context *zc) {
  // The post-increment numbers searches from 0, so a script can single out the first one with
  // search == 0.
  const int search = current->searches++;
  if (current->lineSearch) return current->lineSearch(zc, search);
  acceptPoint(zc);
  return 0;
}

int termination(ZV_context *zc) {
  const int call = current->terminationCalls++;
  // A script's own test replaces the stopAt rule entirely, so it has to call stopRun or set
  // terminationFlag itself.
  if (current->termination) {
    current->termination(zc, call);
  } else if (zc->nIters >= current->stopAt) {
    stopRun(zc);
  }
  return 0;
}

int evalHessian(ZV_context *zc, int type, const double *x, const double *lambda, double *slackDiag) {
  ++current->hessianEvals;
  return barrierEvalHessian(zc, type, x, lambda, slackDiag);
}

void onState(ZV_context *, int32_t state) { current->states.push_back(state); }

BarrierIterationRoutines scriptedRoutines() {
  BarrierIterationRoutines r = defaultBarrierIterationRoutines();
  r.factorAug = factorAug;
  r.lsMultipliers = lsMultipliers;
  r.directStep = directStep;
  r.cgStep = cgStep;
  r.lineSearch = lineSearch;
  r.checkTermination = termination;
  r.evalHessian = evalHessian;
  r.onState = onState;
  return r;
}

}  // namespace

void acceptPoint(ZV_context *zc, double shift) {
  BarrierState *bs = zc->barrierState;
  std::copy(bs->x, bs->x + bs->numPrimal, bs->xTrial);
  std::copy(bs->lambda, bs->lambda + bs->numDual, bs->lambdaLS);
  // The shift must come before formfc, so that fBarTrial and conResidTrial belong to the shifted
  // point.
  bs->xTrial[0] += shift;
  // On failure ASSERT_EQ returns from this function, leaving stepState and stepResult without the
  // acceptance.
  ASSERT_EQ(formfc(zc, bs->xTrial, &bs->fBarTrial, bs->conResidTrial), 0);
  bs->stepState = BAR_STATE_BOOKKEEPING;
  bs->stepResult = BAR_STEP_ACCEPTED;
}

void stopRun(ZV_context *zc) {
  zc->terminationFlag = 1;
  zc->returnCode = 0;
}

int runScriptedBarrier(ZV_context *zc, BarrierScript &script, const IntSettings &settings,
                       const std::function<void(ZV_context *, BarrierState *)> &after) {
  // The default goes first so that a caller's entry for the same parameter comes later in the
  // list.
  IntSettings all{{ZV_PARAM_BAR_INITPT, ZV_BAR_INITPT_NEARBND}};
  all.insert(all.end(), settings.begin(), settings.end());
  current = &script;
  const BarrierIterationRoutines routines = scriptedRoutines();
  const int rc = solveInBarrierSlot(zc, all, [&](ZV_context *z) {
    barrierSolveWith(z, routines);
    if (after) after(z, z->barrierState);
  });
  current = nullptr;
  return rc;
}

bool containsRun(const std::vector<int> &all, const std::vector<int> &part) {
  // An empty part is found at the beginning, which gives true unless all is empty too.
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

}  // namespace zvtest
