/* The record a stub LP engine library keeps of the calls it gets and the
 * answers it is scripted to give; shared by the stub and its tests. */
#ifndef ZV_STUB_LP_ENGINE_H
#define ZV_STUB_LP_ENGINE_H

#include <stdint.h>

#define STUB_MAX 64
#define STUB_MAX_CALLS 256

typedef struct StubLpEngine {
  /* Calls in order, by entry-point name. */
  int nCalls;
  char calls[STUB_MAX_CALLS][24];
  /* Parameters and controls set, in order. */
  int nIntSets, intIds[STUB_MAX_CALLS];
  int64_t intValues[STUB_MAX_CALLS];
  int nDblSets, dblIds[STUB_MAX_CALLS];
  double dblValues[STUB_MAX_CALLS];
  /* The last problem loaded. */
  int ncols, nrows, objSense, hasRange;
  int64_t nq;
  char senses[STUB_MAX];
  double rhs[STUB_MAX], cost[STUB_MAX], lower[STUB_MAX], upper[STUB_MAX];
  /* Bound changes in order: count, columns, 'L'/'U' and values. */
  int nBoundCalls, boundCount[4], boundIndex[4][STUB_MAX];
  char boundWhich[4][STUB_MAX];
  double boundValue[4][STUB_MAX];
  /* Columns deleted (CPXLdelsetcols flags set, or XPRSdelcols count). */
  int deletedCols, deletedIndex[STUB_MAX];
  char lastFlags[8];
  /* Objects made and released. */
  int envOpens, envCloses, probCreates, probFrees, inits, ends, copies, controlCopies;
  /* Script: statuses by solve (the last one repeats), results, basis, and
   * the name of an entry point that fails (returns 1). */
  int nStatus, status[4], statusCalls;
  double objective, x[STUB_MAX], duals[STUB_MAX];
  int64_t iterations;
  int colBasis[STUB_MAX], rowBasis[STUB_MAX];
  char failing[24];
} StubLpEngine;

#endif
