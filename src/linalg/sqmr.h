// Symmetric QMR iteration without preconditioner for a symmetric matrix
// stored in full in 0-based compressed-row form.
#pragma once

#include <cstdint>

#include "context/context.h"

struct SqmrParams {
  int32_t printLevel;        // 0 silent; >0 breakdowns; >1 per iteration; >3 iterate; >4 residual
  int32_t maxIter;           // iteration limit over all restarts
  double trueResTol;         // > 0: converge on the true residual norm ||b - A x||
  double resTol;             // otherwise: converge on the residual estimate
  double sigmaTiny;          // breakdown threshold for |sigma|
  double rhoTiny;            // breakdown threshold for |rho|
  int32_t maxSigmaRestarts;  // restarts allowed after sigma breakdowns
  int32_t maxRhoRestarts;    // restarts allowed after rho breakdowns
  // Results.
  int32_t iterations;
  int32_t sigmaBreakdowns;
  int32_t rhoBreakdowns;
  double trueResNorm;  // last true residual norm (0 when not computed)
  double resNorm;      // last residual estimate
};

// Fills the defaults; returns 3.
int sqmrDefaults(SqmrParams *p);

// Solves A x = b from the start point in x: 0 converged, -1 iteration limit,
// -10 sigma breakdown, -11 rho breakdown (restart budget spent); x holds the
// last iterate.
int sqmrSolve(ZV_context *zc, SqmrParams *p, int32_t n, const double values[], const int32_t cols[],
              const int64_t rowStart[], const double b[], double x[]);
