// What the runs that solve clones of a model and keep the best result
// (multi-algorithm mode, tuner) share: the vector lengths, the codes that
// count as feasible, the clone's options and start data for one sub-solve,
// the reading of its results, the counts summed over the clones and the copy
// of the kept result into the parent.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "context/context.h"

// Vector lengths of a run: x, multipliers, constraint values (residuals of
// a least-squares model).
struct SubSolveSizes {
  int32_t n;
  int64_t nLambda;
  int32_t nC;
};
SubSolveSizes subSolveSizes(const ZV_context *zc);

// Codes that count as feasible whatever the measured error: [-199, 0], -300
// and [-409, -400].
bool feasibleSubSolveCode(int rc);

// The loop stop flag of a run and the first failure of its workers, shared
// by the threads of its parallel region.
struct SubSolveRunFlags {
  std::atomic<int> stop{0};
  // A clone that could not be made (-600) or a fatal code thrown inside a
  // worker; 0 when none.
  std::atomic<int> failure{0};
  bool stopped() const { return stop.load(std::memory_order_acquire) != 0; }
  void setStop() { stop.store(1, std::memory_order_release); }
  // Keeps the first failure and stops the loop.
  void fail(int code) {
    int none = 0;
    failure.compare_exchange_strong(none, code);
    setStop();
  }
};

// The counts of the finished sub-solves, summed.
struct SubSolveTotals {
  int32_t iters = 0, minorIters = 0, cgIters = 0;
  int32_t fcEvals = 0, gaEvals = 0, hEvals = 0, hvEvals = 0;
  float evalTime = 0.0f;
};
void addCloneCounts(const ZV_context *clone, SubSolveTotals *totals);

// A worker's arrays that a clone's results are read into.
struct SubSolveArrays {
  std::vector<double> x, lambda, c, grad;
};
void sizeSubSolveArrays(const ZV_context *parent, SubSolveArrays *a);

// What one finished sub-solve hands to the best-result rule of its run.
struct SubSolveResult {
  int rc;
  double objective;
  const double *x;
  const double *lambda;
  const double *c;
  const double *grad;
  double absFeasError;
  double feasErrorScale;
  double absOptError;
  double relOptError;
  // The clone's feasibility tolerance min(feastol * scale, feastol_abs).
  double feasTol;
  // Wall and CPU time of the clone's solve.
  double seconds;
  double relFeasError;
  double cpuSeconds;
};

// The clone's options for one sub-solve: the parent's non-default options,
// its thread and evaluation settings, maxtime_real and maxtime bounded by
// the time left to the run (maxtime also by subMaxtime), and no multistart,
// data check, derivative check or CSV line.
void prepareCloneOptions(ZV_context *parent, ZV_context *clone, double timeLeft, double subMaxtime);
// The parent's start point, multipliers and their flags, again.
void restoreCloneStart(const ZV_context *parent, ZV_context *clone);
// ZV_solve on the clone with its run record; the code, with the objective,
// x and multipliers read into the arrays.
int solveClone(ZV_context *clone, void *runControl, SubSolveArrays *a, double *objective);
// The result of the clone's last solve: values, gradient, errors, times.
SubSolveResult readCloneResult(ZV_context *clone, int rc, double objective, SubSolveArrays *a);
// The optimality scale of a result: absolute / relative error, 1 when the
// relative error is not positive.
double optErrorScaleOf(double absOptError, double relOptError);

// The point and errors of the result a run keeps.
struct KeptResult {
  double objective = 0.0;
  std::vector<double> x, lambda, c, grad;
  double absFeasError = DBL_MAX;
  double feasErrorScale = 1.0;
  double absOptError = DBL_MAX;
  double optErrorScale = 1.0;
};
// Start values: objective +-objrange by the parent's goal, zero vectors of
// the run's lengths, errors DBL_MAX.
void initKeptResult(const ZV_context *parent, KeptResult *kept);
// The result's objective, point, values, gradient, errors and optimality
// scale become the kept ones.
void keepResult(const SubSolveResult &r, KeptResult *kept);
// The kept result into the parent: objective, x, multipliers, values (or
// residuals), gradient, errors and scales (the feasibility scale only when
// the parent has none yet).
void installKeptPoint(ZV_context *parent, const KeptResult &kept);
// The summed counts into the parent's counters and evaluation time.
void installTotals(ZV_context *parent, const SubSolveTotals &totals);
// No sub-solve has run: the parent keeps its evaluated start point, its
// objective, feasibility error and counts; no optimality error exists.
void keepStartPoint(ZV_context *parent);
