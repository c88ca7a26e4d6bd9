#include "eval/run_limits.h"

#include <cmath>

#include "eval/eval_protocol.h"
#include "multistart/ms_time_limit.h"
#include "solve/multi_alg_clock.h"
#include "tuner/tuner_time_limit.h"

namespace {

int stopOrOwnerLimit(const void *runControl, int (*ownerLimit)(ZV_context *)) {
  if (runControl == nullptr) return -500;
  ZV_context *owner = runOwner(runControl);
  if (runStopRequestedOf(owner)) return -504;
  return ownerLimit(owner);
}

// A solve that hands its evaluations to sub-solves which count them.
bool runsSubSolves(const ZV_context *zc) {
  const SolverOptions &o = zc->options;
  return (zc->integerModel != 0 && o.mip_method != ZV_MIP_METHOD_MISQP) || o.nlp_algorithm == ZV_ALG_MULTI ||
         o.ms_enable != 0 || o.tuner != 0;
}

}  // namespace

bool isRunClone(const ZV_context *zc) {
  return zc->isTunerRun != 0 || zc->isMultistartRun != 0 || zc->isOldMultistartRun != 0 || zc->isMultiAlgRun != 0;
}

int checkStopLimits(ZV_context *zc, const void *runControl) {
  if (zc->isTunerRun != 0) return stopOrOwnerLimit(runControl, tunerCheckTimeLimit);
  if (zc->isOldMultistartRun != 0) return stopOrOwnerLimit(runControl, msCheckTimeLimit);
  // The run record names the context that runs the multistart, which need
  // not be the host's own (a multistart of a sub-problem clone); a clone
  // outside a run has no multistart limit.
  if (zc->isMultistartRun != 0) return runControl != nullptr ? msCheckTimeLimit(runOwner(runControl)) : 0;
  if (zc->isMultiAlgRun != 0) return stopOrOwnerLimit(runControl, multiAlgTimeLimit);
  return 0;
}

int checkMaxFevals(ZV_context *zc, int code) {
  if (!isRunClone(zc) && runsSubSolves(zc)) return code;
  const int32_t limit = zc->options.maxfevals;
  if (limit > 0 && zc->nFCEvals >= limit) return zc->pointIsFeasible != 0 ? -402 : -412;
  return code;
}

int checkFiniteFC(ZV_context *zc, const double *f, const double *values, int code) {
  if (code < 0) return code;
  const int32_t m = evaluatesResiduals(zc) ? zc->rsd_n : zc->app_m;
  if (!std::isfinite(*f)) return -502;
  for (int32_t i = 0; i < m; ++i) {
    if (!std::isfinite(values[i])) return -502;
  }
  return code;
}
