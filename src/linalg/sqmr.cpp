/*
 * Solves a symmetric linear system by quasi-minimal residual iteration, touching the matrix only
 * through products with it. The outer loop recomputes the residual from the current x and restarts
 * the search directions; the inner loop advances r, the smoothed step d and x until convergence,
 * the iteration limit or a breakdown. sqmrDefaults resets the whole parameter record, so a
 * caller's own settings go in after it.
 */
#include "linalg/sqmr.h"

#include <cmath>

#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"
#include "output/message.h"

namespace {

// The vector operations run as plain loops.
double dot(int32_t n, const double *x, const double *y) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

double norm2(int32_t n, const double *x) { return std::sqrt(dot(n, x, x)); }

// y = A x.
void product(int32_t n, const double values[], const int32_t cols[], const int64_t rowStart[],
             const double x[], double y[]) {
  for (int32_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (int64_t p = rowStart[i]; p < rowStart[i + 1]; ++p) s += values[p] * x[cols[p]];
    y[i] = s;
  }
}

// r = b - A x.
void residual(int32_t n, const double values[], const int32_t cols[], const int64_t rowStart[],
              const double b[], const double x[], double r[]) {
  product(n, values, cols, rowStart, x, r);
  for (int32_t i = 0; i < n; ++i) r[i] = b[i] - r[i];
}

// Both tolerances are absolute, not scaled by the norm of b. The default trueResTol is negative,
// which selects the estimate.
bool converged(const SqmrParams *p, double trueNorm, double estimate) {
  return p->trueResTol > 0.0 ? trueNorm < p->trueResTol : estimate < p->resTol;
}

}  // namespace

int sqmrDefaults(SqmrParams *p) {
  *p = SqmrParams{};
  p->printLevel = 0;
  p->maxIter = 1000;
  p->trueResTol = -1e-6;
  p->resTol = 1e-6;
  p->sigmaTiny = 1e-20;
  p->rhoTiny = 1e-20;
  p->maxSigmaRestarts = 3;
  p->maxRhoRestarts = 3;
  return 3;
}

int sqmrSolve(ZV_context *zc, SqmrParams *p, int32_t n, const double values[], const int32_t cols[],
              const int64_t rowStart[], const double b[], double x[]) {
  WorkArray<double> r(zc, n), q(zc, n), t(zc, n), d(zc, n), trueRes(zc, n);
  p->iterations = 0;
  p->sigmaBreakdowns = 0;
  p->rhoBreakdowns = 0;
  p->trueResNorm = 0.0;
  double g = 0.0;
  int result = 0;
  for (;;) {
    // A restart keeps the x reached before the breakdown. r is the true residual here, so g stands
    // for both norms in the test below.
    residual(n, values, cols, rowStart, b, x, r.data());
    g = norm2(n, r.data());
    if (p->printLevel > 4) {
      for (int32_t i = 0; i < n; ++i) logMessage(zc, "SQMR r[%d] = %23.16e\n", i, r[i]);
    }
    if (p->printLevel > 1) logMessage(zc, "SQMR: rnorm = tnorm = %e\n", g);
    if (converged(p, g, g)) {
      p->trueResNorm = g;
      result = 0;
      break;
    }
    double tau = g;
    double rho = dot(n, r.data(), r.data());
    double theta = 0.0;
    double beta = 0.0;
    blasDcopy_64(zc, n, r.data(), 1, q.data(), 1);
    vecDfill(zc, n, 0.0, d.data(), 1);
    for (;;) {
      // p->iterations is cleared only before the outer loop, so the limit spans restarts.
      if (p->iterations >= p->maxIter) {
        result = -1;
        break;
      }
      ++p->iterations;
      product(n, values, cols, rowStart, q.data(), t.data());
      const double sigma = dot(n, q.data(), t.data());
      // sigma divides rho next. For an indefinite matrix q'Aq can vanish with q nonzero; stopping
      // here leaves x and r as the previous iteration left them.
      if (std::fabs(sigma) < p->sigmaTiny) {
        if (p->printLevel > 0) {
          logMessage(zc, "SQMR: sigma = %e below sigma_tiny = %e\n", sigma, p->sigmaTiny);
        }
        ++p->sigmaBreakdowns;
        result = -10;
        break;
      }
      const double alpha = rho / sigma;
      for (int32_t i = 0; i < n; ++i) r[i] -= alpha * t[i];
      g = norm2(n, r.data());
      // Smoothing step: with tau = 4 and g = 3, thetaNext is 0.75, c is 0.8 and tau becomes 2.4.
      // dScale still needs the theta of the previous iteration, which is why theta is replaced
      // only at the loop's end; on the first pass it is 0 and d is just c * c * alpha * q.
      const double thetaNext = g / tau;
      const double c = 1.0 / std::sqrt(thetaNext * thetaNext + 1.0);
      tau = tau * thetaNext * c;
      const double dScale = theta * theta * c * c;
      const double qScale = c * c * alpha;
      for (int32_t i = 0; i < n; ++i) {
        d[i] = dScale * d[i] + qScale * q[i];
        x[i] += d[i];
      }
      if (p->printLevel > 3) {
        for (int32_t i = 0; i < n; ++i) logMessage(zc, "SQMR x[%d] = %23.16e\n", i, x[i]);
      }
      p->trueResNorm = 0.0;
      // The recurrence for r can drift from b - A x by rounding, so a true-residual tolerance
      // costs a second product per iteration.
      if (p->trueResTol > 0.0) {
        residual(n, values, cols, rowStart, b, x, trueRes.data());
        p->trueResNorm = norm2(n, trueRes.data());
      }
      if (p->printLevel > 1) {
        logMessage(zc,
                   "SQMR: iter=%4d tau=%9.2e rho=%9.2e sigma=%9.2e alpha=%9.2e beta=%9.2e "
                   "theta=%9.2e rnorm=%9.2e tnorm=%9.2e\n",
                   p->iterations, tau, rho, sigma, alpha, beta, thetaNext, p->trueResNorm, g);
      }
      if (converged(p, p->trueResNorm, g)) {
        result = 0;
        break;
      }
      // rho is the divisor of beta below. The test follows the update of x, so this iteration's
      // step is kept.
      if (std::fabs(rho) < p->rhoTiny) {
        if (p->printLevel > 0) logMessage(zc, "SQMR: rho = %e below rho_tiny = %e\n", rho, p->rhoTiny);
        ++p->rhoBreakdowns;
        result = -11;
        break;
      }
      const double rhoNext = dot(n, r.data(), r.data());
      beta = rhoNext / rho;
      for (int32_t i = 0; i < n; ++i) q[i] = beta * q[i] + r[i];
      rho = rhoNext;
      theta = thetaNext;
    }
    if (result == 0 || result == -1) break;
    // Each breakdown kind has its own count: with both limits at 3, the third breakdown of either
    // kind ends the solve with its code.
    if (p->sigmaBreakdowns >= p->maxSigmaRestarts || p->rhoBreakdowns >= p->maxRhoRestarts) break;
  }
  p->resNorm = g;
  return result;
}
