// The differences of one callback, variable by variable: the state shared by
// the threads of a pass and the work arrays each thread owns.
#pragma once

#include <atomic>
#include <cstdint>

#include "context/context.h"
#include "eval/column_groups.h"
#include "eval/findiff_best_point.h"
#include "linalg/work_array.h"

struct EvalCallback;

// The callback's derivative entries grouped by variable: entries
// groups.starts[i] .. groups.starts[i + 1] - 1 have output position pos[k] and row (a
// constraint, or a residual) row[k]; objCount[i] counts variable i in the
// objective-gradient pattern.
struct FdColumns {
  FdColumns(ZV_context *zc, const EvalCallback *cb, bool residuals);
  ColumnGroups groups;
  WorkArray<int64_t> pos;
  WorkArray<int32_t> row;
  WorkArray<int32_t> objCount;
};

struct FdPassShared {
  EvalCallback *cb;
  int32_t n;
  int32_t m;  // constraints, or residuals
  bool residuals;
  bool tracking;
  double f0;
  const double *c0;  // values at the base point
  double *objGrad;
  double *jac;
  FdBestPoint *best;
  const FdColumns *columns;
  std::atomic<int> stop{0};
  std::atomic<int> evalError{0};
};

// The arrays of one thread: its copy of x, the values at the point it
// evaluates, the reference values of a central difference, and a copy of
// the values for best-point tracking.
struct FdWork {
  FdWork(ZV_context *zc, const double *x, int32_t n, int32_t m);
  WorkArray<double> x;
  WorkArray<double> values;
  WorkArray<double> refValues;
  WorkArray<double> bestValues;
};

// Differences variable i into the outputs; failures set shared.stop (and
// shared.evalError for an evaluation error). Always 1.
int finiteDiffOnePass(ZV_context *zc, FdPassShared &shared, FdWork &work, int32_t i);

// Offers a point to the best-point store: f and values, those of the model's
// only callback, are completed in place with the model's terms. The caller
// serialises concurrent offers.
void offerBestPoint(ZV_context *zc, FdBestPoint *best, const double *x, double *f, double *values);
