// What the runs that solve clones of a model and keep the best result
// (multi-algorithm mode, tuner) share: the vector lengths, the codes that
// count as feasible, the clone's options and start data for one sub-solve,
// the reading of its results, the counts summed over the clones and the copy
// of the kept result into the parent.
#pragma once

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

// The kept point into the parent: objective, x, multipliers, values (or
// residuals), gradient, errors and scales (the feasibility scale only when
// the parent has none yet).
struct KeptPoint {
  double objective;
  const std::vector<double> *x, *lambda, *c, *grad;
  double absFeasError, feasErrorScale, absOptError, optErrorScale;
};
void installKeptPoint(ZV_context *parent, const KeptPoint &kept);
// The summed counts into the parent's counters and evaluation time.
void installTotals(ZV_context *parent, const SubSolveTotals &totals);
// No sub-solve has run: the parent keeps its evaluated start point, its
// objective, feasibility error and counts; no optimality error exists.
void keepStartPoint(ZV_context *parent);
