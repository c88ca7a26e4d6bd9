/*
 * Carries data between a parent model and a clone solved in its place. Options and start data go
 * from parent to clone, the clone's results are read into a worker's arrays, and the kept result
 * and the summed counts go back into the parent. The arrays must be sized before solveClone fills
 * them, and readCloneResult reads the state that solve left behind. A result only borrows those
 * arrays, so keepResult copies what is to outlive the next sub-solve.
 */
#include "solve/sub_solve_run.h"

#include <algorithm>
#include <cfloat>

#include "context/array_copy.h"
#include "options/param_copy.h"
#include "zorvan.h"

namespace {

constexpr int kFeasibleLow = -199;
constexpr int kUnbounded = -300;
constexpr int kFeasibleLimitHigh = -400;
constexpr int kFeasibleLimitLow = -409;
// Timer slots of a clone: its whole solve, and the evaluations (wall).
constexpr int kSolveTimeSlot = 0;
constexpr int kEvalTimeSlot = 5;

constexpr int kGoalMaximise = 1;

void copyOut(const std::vector<double> &from, double *to) {
  if (to != nullptr) std::copy(from.begin(), from.end(), to);
}

// Copies as many entries as the target holds, so the kept vectors must first be sized by
// initKeptResult; a null source leaves the old values.
void copyInto(std::vector<double> &to, const double *from) {
  if (from != nullptr) std::copy(from, from + to.size(), to.begin());
}

}  // namespace

SubSolveSizes subSolveSizes(const ZV_context *zc) {
  const int32_t n = zc->app_n;
  // The sum is widened before the addition, so n + m cannot overflow 32 bits.
  return {n, int64_t{n} + zc->app_m, zc->leastSquares != 0 ? zc->rsd_n : zc->app_m};
}

bool feasibleSubSolveCode(int rc) {
  // For example, -402 counts as feasible and -412 does not; between -199 and -400 only the single
  // code -300 is accepted.
  return (rc >= kFeasibleLow && rc <= 0) || rc == kUnbounded || (rc >= kFeasibleLimitLow && rc <= kFeasibleLimitHigh);
}

void addCloneCounts(const ZV_context *clone, SubSolveTotals *t) {
  t->iters += clone->nIters;
  t->minorIters += clone->nMinorIters;
  t->cgIters += clone->nCGIters;
  t->fcEvals += clone->nFCEvals;
  t->gaEvals += clone->nGAEvals;
  t->hEvals += clone->nHEvals;
  t->hvEvals += clone->nHVEvals;
  if (clone->timers != nullptr) t->evalTime += clone->timers->wallTotal[kEvalTimeSlot];
}

void sizeSubSolveArrays(const ZV_context *parent, SubSolveArrays *a) {
  const SubSolveSizes s = subSolveSizes(parent);
  a->x.assign(static_cast<size_t>(s.n), 0.0);
  a->lambda.assign(static_cast<size_t>(s.nLambda), 0.0);
  a->c.assign(static_cast<size_t>(s.nC), 0.0);
  a->grad.assign(static_cast<size_t>(s.n), 0.0);
}

void prepareCloneOptions(ZV_context *parent, ZV_context *clone, double timeLeft, double subMaxtime) {
  // The reset comes first because copyParams passes on just the parent's non-default options;
  // without it, settings from an earlier use of the clone would remain.
  ZVL_reset_params_to_defaults(clone);
  copyParams(parent, clone);
  const SolverOptions &p = parent->options;
  SolverOptions &o = clone->options;
  o.linsolver_numthreads = p.linsolver_numthreads;
  o.concurrent_evals = p.concurrent_evals;
  // A negative time left becomes a limit of 0. With a parent maxtime_real of 100, 30 left and
  // subMaxtime 10, the clone gets 30 here and 10 for maxtime.
  o.maxtime_real = std::max(0.0, std::min(p.maxtime_real, timeLeft));
  o.maxtime = std::max(0.0, std::min(subMaxtime, timeLeft));
  o.ms_enable = 0;
  o.datacheck = 0;
  o.derivcheck = 0;
  o.out_csvinfo = 0;
}

void restoreCloneStart(const ZV_context *parent, ZV_context *clone) {
  const SubSolveSizes s = subSolveSizes(parent);
  // A solve leaves its result in the clone's point and multipliers, so a clone that is used again
  // must get the start data back first.
  std::copy(parent->app_x, parent->app_x + s.n, clone->app_x);
  if (parent->app_xInitGiven != nullptr && clone->app_xInitGiven != nullptr) {
    std::copy(parent->app_xInitGiven, parent->app_xInitGiven + s.n, clone->app_xInitGiven);
  }
  std::copy(parent->app_l, parent->app_l + s.nLambda, clone->app_l);
  copyArray(clone, &clone->savedBoundMultipliers, parent->savedBoundMultipliers, s.n, int64_t{s.n} + 1);
  clone->primalInitMissing = parent->primalInitMissing;
  clone->dualInitMissing = parent->dualInitMissing;
}

int solveClone(ZV_context *clone, void *runControl, SubSolveArrays *a, double *objective) {
  clone->runControl = runControl;
  const int rc = ZV_solve(clone);
  int status = rc;
  *objective = 0.0;
  // The status is read into its own variable, so the code returned stays the one from ZV_solve.
  ZV_get_solution(clone, &status, objective, a->x.data(), a->lambda.data());
  return rc;
}

SubSolveResult readCloneResult(ZV_context *clone, int rc, double objective, SubSolveArrays *a) {
  const double *values = clone->leastSquares != 0 ? clone->rsd_r : clone->app_c;
  if (values != nullptr) std::copy(values, values + a->c.size(), a->c.begin());
  ZVL_get_objgrad_values(clone, a->grad.data());
  SubSolveResult r{};
  r.rc = rc;
  r.objective = objective;
  // These pointers are valid until the vectors of a are resized, and their contents until the next
  // sub-solve refills them.
  r.x = a->x.data();
  r.lambda = a->lambda.data();
  r.c = a->c.data();
  r.grad = a->grad.data();
  r.absFeasError = ZVL_get_abs_feas_error(clone);
  r.relFeasError = ZVL_get_rel_feas_error(clone);
  r.feasErrorScale = clone->feasErrorScale;
  r.absOptError = ZVL_get_abs_opt_error(clone);
  r.relOptError = ZVL_get_rel_opt_error(clone);
  // The scaled tolerance grows until the absolute one caps it: 1e-6 at scale 100 gives 1e-4, which
  // stands under an absolute tolerance of 1e-3.
  r.feasTol = std::min(clone->resolvedFeastol * clone->feasErrorScale, clone->resolvedFeastolAbs);
  r.seconds = clone->timers != nullptr ? clone->timers->wallTotal[kSolveTimeSlot] : 0.0;
  r.cpuSeconds = clone->timers != nullptr ? clone->timers->cpuTotal[kSolveTimeSlot] : 0.0;
  return r;
}

double optErrorScaleOf(double absOptError, double relOptError) {
  // Errors of 1e-4 and 1e-6 give a scale of 100; the test avoids a division by zero.
  return relOptError > 0.0 ? absOptError / relOptError : 1.0;
}

void initKeptResult(const ZV_context *parent, KeptResult *kept) {
  const SubSolveSizes s = subSolveSizes(parent);
  *kept = KeptResult{};
  // Starts at the bad end for the goal, so that a result within objrange compares as no worse.
  kept->objective = parent->objGoal == kGoalMaximise ? -parent->options.objrange : parent->options.objrange;
  kept->x.assign(static_cast<size_t>(s.n), 0.0);
  kept->lambda.assign(static_cast<size_t>(s.nLambda), 0.0);
  kept->c.assign(static_cast<size_t>(s.nC), 0.0);
  kept->grad.assign(static_cast<size_t>(s.n), 0.0);
}

void keepResult(const SubSolveResult &r, KeptResult *kept) {
  kept->objective = r.objective;
  copyInto(kept->x, r.x);
  copyInto(kept->lambda, r.lambda);
  copyInto(kept->c, r.c);
  copyInto(kept->grad, r.grad);
  kept->absFeasError = r.absFeasError;
  kept->feasErrorScale = r.feasErrorScale;
  kept->absOptError = r.absOptError;
  kept->optErrorScale = optErrorScaleOf(r.absOptError, r.relOptError);
}

void installKeptPoint(ZV_context *parent, const KeptResult &kept) {
  parent->app_f = kept.objective;
  copyOut(kept.x, parent->app_x);
  copyOut(kept.lambda, parent->app_l);
  copyOut(kept.c, parent->leastSquares != 0 ? parent->rsd_r : parent->app_c);
  copyOut(kept.grad, parent->app_objGrad);
  parent->absFeasError = kept.absFeasError;
  parent->absOptError = kept.absOptError;
  if (parent->feasScaleSet == 0) {
    parent->feasErrorScale = kept.feasErrorScale;
    parent->feasScaleSet = 1;
  }
  parent->optErrorScale = kept.optErrorScale;
}

void installTotals(ZV_context *parent, const SubSolveTotals &t) {
  // The sums replace the parent's counters, so earlier counts survive only if t already includes
  // them.
  parent->nIters = t.iters;
  parent->nMinorIters = t.minorIters;
  parent->nCGIters = t.cgIters;
  parent->nFCEvals = t.fcEvals;
  parent->nGAEvals = t.gaEvals;
  parent->nHEvals = t.hEvals;
  parent->nHVEvals = t.hvEvals;
  if (parent->timers != nullptr) parent->timers->wallTotal[kEvalTimeSlot] = t.evalTime;
}

void keepStartPoint(ZV_context *parent) {
  parent->absOptError = DBL_MAX;
  parent->optErrorScale = 1.0;
}
