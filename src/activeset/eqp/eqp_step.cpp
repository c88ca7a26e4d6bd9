// The EQP step: the minimiser of the quadratic model on the working set,
// by the projected CG inside the EQP radius or, in an SQP iteration with its
// QP step, by the KKT system regularised until its inertia is right (at most
// six factorisations; otherwise, or without factors under the qr back end,
// eqpDirectFailed and no step). The solution's multipliers become per-row
// and per-bound estimates, inequality and bound ones below -opttol set to 0.
// Outcome 0, or 1 when the CG run failed.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "activeset/active_set_derivatives.h"
#include "activeset/systems/active_set_systems.h"
#include "activeset/eqp/eqp_step.h"
#include "linalg/blas.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kMaxKktAttempts = 6;
constexpr double kRegNone = 1e-15;      // a previous regularisation at most this counts as none
constexpr double kRegFirst = 1e-4;      // first value without a previous one
constexpr double kRegGrowth = 100.0;    // growth without a previous one
constexpr double kRegRestart = 0.4;     // first value as a share of the previous one
constexpr double kRegGrowthWarm = 8.0;  // growth from a previous one
constexpr int32_t kFixedMark = 2;
constexpr int32_t kTimeLimitFeasible = -401, kTimeLimitInfeasible = -411;

double nextRegularisation(int32_t attempt, double previous, double last) {
  if (attempt == 0) return 0.0;
  if (attempt == 1) return last <= kRegNone ? kRegFirst : std::max(kRegNone, kRegRestart * last);
  return last <= kRegNone ? kRegGrowth * previous : kRegGrowthWarm * previous;
}

// 0 solved, 1 no factors or no acceptable inertia (eqpDirectFailed set).
int directEqpSolve(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  as.eqpDirectFailed = 0;
  double delta = 0.0;
  bool accepted = false;
  for (int32_t attempt = 0; attempt < kMaxKktAttempts && as.sqpQpStep != 0; ++attempt) {
    delta = nextRegularisation(attempt, delta, as.eqpRegLast);
    as.eqpRegCurrent = delta;
    buildKktSystem(zc, 0, 0, delta);
    if (!factorKktSystem(zc)) break;  // no factors to solve with
    if (as.asNegEig <= as.nActive) {
      accepted = true;
      break;
    }
  }
  as.eqpRegLast = delta;
  if (!accepted) {
    as.eqpDirectFailed = 1;
    return 1;
  }
  double *v = as.eqpKktRhs;
  for (int32_t j = 0; j < n; ++j) v[j] = -as.eqpGradient[j];
  std::fill(v + n, v + n + as.nActive, 0.0);
  // Without the LP the Cauchy point does not satisfy the linearised working set.
  if (as.skipLp != 0) fillWorkingSetResiduals(zc, as, as.rowValues, as.x, v + n);
  solveKktSystem(zc, v, 0);
  std::copy(v, v + n, as.eqpStep);
  std::copy(v + n, v + n + as.nActive, as.eqpWsMultipliers);
  return 0;
}

int cgHessianProduct(void *user, const double *d, double *hd) {
  ZV_context *zc = static_cast<ZV_context *>(user);
  ActiveSetState &as = *zc->activeSetState;
  return hessianVectorProduct(zc, as, EVALHV, zc->pre_n, presolvedHessian(zc), as.x, as.rows.rowMultipliers, d,
                              hd);
}

// 0 done, else the projected CG's non-zero result.
int cgEqpSolve(ZV_context *zc, ActiveSetState &as, double eqpRadius) {
  const int32_t n = zc->pre_n, m = as.nActive;
  double *w = as.eqpCgWork;
  const auto next = [&w, n]() {
    double *v = w;
    w += n;
    return v;
  };
  CgWork work;
  work.r = next(), work.g = next(), work.d = next(), work.hd = next(), work.t = next();
  work.u = next(), work.dg = next(), work.tmp = next();
  work.ag = next(), work.zero = next(), work.dy = next();
  double *x1 = next(), *rowNorm = next(), *y0 = next();
  std::fill(rowNorm, rowNorm + m, 0.0);
  for (int64_t e = 0; e < as.wsJacNnz; ++e) rowNorm[as.wsJacRow[e] - 1] += as.wsJacValues[e] * as.wsJacValues[e];
  for (int32_t i = 0; i < m; ++i) rowNorm[i] = std::sqrt(rowNorm[i]);
  std::fill(y0, y0 + m, 0.0);
  const DenseQrFactors qr{66 * as.qrCapacity + 64, as.qrCapacity, as.qrRank, as.qrRankTol, as.qrJpvt,
                          as.qrInvPerm, as.qrWork, as.qrTau, as.qrA, as.qrQ};
  const bool useQr = zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR;
  const CgProblem prob{0,
                       n,
                       m,
                       as.wsJacNnz,
                       as.wsJacValues,
                       as.wsJacRow,
                       as.wsJacCol,
                       rowNorm,
                       CgHessianProduct{cgHessianProduct, zc},
                       useQr ? CG_PROJECT_QR : CG_PROJECT_AUG,
                       activeSetCgAugSolve(zc),
                       &qr,
                       nullptr,
                       as.asPivotTol};
  const CgBarrierFlags flags{0, 0, 0};
  as.illCondFlag = 0;
  const int result = projectedCg(zc, prob, flags, eqpRadius * eqpRadius, as.eqpGradient, y0, as.eqpStep, x1,
                                 &as.eqpStatus, &as.eqpCgStopTol, &as.eqpCgIters, as.eqpWsMultipliers,
                                 &as.illCondFlag, &as.eqpCgState, work);
  if (result != 0 || m == 0) return result;
  // The run resets its residual to the projected one, so its last multipliers
  // are only the last increment: those of the model gradient at the step
  // come from one more projection of -(g + H d).
  double *v = work.t;
  if (cgHessianProduct(zc, as.eqpStep, v) != 0) return 1;
  for (int32_t j = 0; j < n; ++j) v[j] = -(v[j] + as.eqpGradient[j]);
  int32_t illConditioned = 0;
  CgRunState projection = as.eqpCgState;
  return cgProjectResidual(zc, prob, flags, v, work.g, as.eqpWsMultipliers, &illConditioned, &projection, work);
}

// Per-row and per-bound multipliers from the working-set solution.
void scatterEqpMultipliers(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n, nRows = as.rows.nRows;
  const double tol = zc->resolvedOpttol;
  double *mu = as.eqpMultipliers;
  int32_t k = 0;
  for (int32_t r = 0; r < nRows; ++r) {
    mu[r] = 0.0;
    if (as.wsRow[r] == 0) continue;
    const double value = -as.eqpWsMultipliers[as.wsRow[r] - 1];
    mu[r] = r >= as.rows.nEq && value < -tol ? 0.0 : value;
    ++k;
  }
  for (int32_t j = 0; j < n; ++j) {
    mu[nRows + j] = 0.0;
    if (as.wsVar[j] == 0) continue;
    const double value = -as.eqpWsMultipliers[k++];
    mu[nRows + j] = std::abs(as.wsVar[j]) != kFixedMark && value < -tol ? 0.0 : value;
  }
}

}  // namespace

int solveEqpStep(ZV_context *zc, double eqpRadius) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  if (as.sqpQpStep != 0 && directEqpSolve(zc, as) != 0) return 0;
  // A direct solve that cleared sqpQpStep leaves the step to the CG.
  if (as.sqpQpStep == 0) {
    const int result = cgEqpSolve(zc, as, eqpRadius);
    if (result < 0) zc->returnCode = as.currentFeasible != 0 ? kTimeLimitFeasible : kTimeLimitInfeasible;
    if (result != 0) return 1;
  }
  as.eqpSolveTotal += 1;
  as.eqpStepNorm = blasDnrm2(zc, n, as.eqpStep, 1);
  scatterEqpMultipliers(zc, as);
  return 0;
}
