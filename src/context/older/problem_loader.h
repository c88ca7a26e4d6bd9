// The whole-problem loader of the older interface: checks a problem passed
// as flat arrays and copies it into the application problem of a context
// made by ZVL_new. A context takes one load in its life, successful or not,
// except that a load that runs out of memory leaves no problem loaded.
#pragma once

#include <cstdint>
#include <functional>

#include "context/context.h"

// The arguments of one load. The continuous entries pass mipForm 0,
// objFnType 0 and no variable or constraint function types; a
// mixed-integer entry that found integer variables passes mipForm 1.
struct OlderProblem {
  int mipForm;
  int n;
  int objGoal;
  int objType;
  int objFnType;
  const int *xType;
  const double *xLoBnds;
  const double *xUpBnds;
  int m;
  const int *cType;
  const int *cFnType;
  const double *cLoBnds;
  const double *cUpBnds;
  int64_t nnzJ;  // negative: a dense m x n Jacobian (unless gradients are exact)
  const int *jacIndexVars;
  const int *jacIndexCons;
  int64_t nnzH;
  const int *hessIndexRows;
  const int *hessIndexCols;
  const double *xInitial;
  const double *lambdaInitial;
  const char *entryName;  // the entry named in the messages; NULL: ZVL_init_problem
};

// Runs with the context mutex held. Failures print their message and
// record their code with solve state 5 and the sticky error, except that a
// second load only sets the sticky error and returns -515.
int loadProblem(ZV_context *zc, const OlderProblem &p);

// Runs load() (with the mutex held); when it runs out of memory (throws),
// the context is put back as before the call: no problem loaded and none of
// the arrays that the load created.
int loadAllOrNothing(ZV_context *zc, const std::function<int()> &load);
