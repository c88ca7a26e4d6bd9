// The update at a Hessian request: the Lagrangian gradients at the current
// and the previous derivatives, then a reset (first request of a solve or of
// an interior-point phase) or one BFGS, SR1 or L-BFGS update.
#include "activeset/quasinewton/quasi_newton_update.h"

#include <algorithm>
#include <cmath>

#include "activeset/quasinewton/lbfgs.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "linalg/blas.h"
#include "output/message.h"
#include "solve/optimality.h"

namespace {

constexpr double kFirstScalingRatio = 1e-8;  // s^T y above this times ||s|| ||y|| rescales bfgs at iteration 1
constexpr int kScalingInvhess = 1;
constexpr int32_t kPhaseObjective = 2, kPhaseFeasibility = 3;

// out = w g + J^T lambda_c + lambda_x with the objective weighting in force.
void lagrangianGradientAt(const ZV_context *zc, const QuasiNewtonRequest &rq, const double *objGrad,
                          const double *jac, double *weighted, double *out) {
  const int32_t n = rq.n;
  const double w = rq.objSwitchedOff != 0 ? 0.0 : rq.objWeightActive != 0 ? rq.objWeight : 1.0;
  for (int32_t i = 0; i < n; ++i) weighted[i] = w * objGrad[i];
  lagrangianGradientNorm(n, zc->pre_m, zc->pre_nnzJ, zc->pre_jacIndexCons, zc->pre_jacIndexVars, jac, weighted,
                         rq.lambda, out);
}

bool resetDue(const QuasiNewtonRequest &rq) {
  if (rq.iterationCount == 0) return true;
  if (rq.barrierPhase == kPhaseObjective && rq.barrierPhase2Iters == 0) return true;
  return rq.barrierPhase == kPhaseFeasibility && rq.barrierPhase3Iters == 0;
}

void resetStore(ZV_context *zc, const QuasiNewtonRequest &rq, LbfgsMemory &mem) {
  if (rq.method != kQuasiNewtonLbfgs) {
    resetDenseQuasiNewton(rq.n, zc->pre_linearVar, rq.dense);
    return;
  }
  mem.lbfgsUpdateCount = 0;
  mem.lbfgsTheta = 1.0;
  mem.lbfgsPairCount = 0;
  const size_t entries = static_cast<size_t>(rq.n) * static_cast<size_t>(mem.lmsize);
  std::fill(mem.lbfgsS, mem.lbfgsS + entries, 0.0);
  std::fill(mem.lbfgsY, mem.lbfgsY + entries, 0.0);
}

// The store replaced by sigma I before the first BFGS update of a solve.
void firstBfgsScaling(ZV_context *zc, const QuasiNewtonRequest &rq, double sTy, double yTy, double sTs) {
  const double ns = std::sqrt(sTs), ny = std::sqrt(yTy);
  if (!(kFirstScalingRatio * ns * ny < sTy)) return;
  const double sigma = std::min(1.0, zc->options.bfgs_scaling == kScalingInvhess ? yTy / sTy : sTy / sTs);
  resetDenseQuasiNewton(rq.n, nullptr, rq.dense);
  const int64_t total = static_cast<int64_t>(rq.n) * (rq.n + 1) / 2;
  for (int64_t k = 0; k < total; ++k) rq.dense[k] *= sigma;
}

}  // namespace

void quasiNewtonUpdate(ZV_context *zc, const QuasiNewtonRequest &rq) {
  const int32_t method = rq.method;
  if (method != kQuasiNewtonBfgs && method != kQuasiNewtonSr1 && method != kQuasiNewtonLbfgs) {
    if (zc->options.debug == 1) logMessage(zc, "ERROR: undefined Quasi-Newton method!\n");
    return;
  }
  LbfgsMemory &mem = quasiNewtonMemory(zc);
  if (method == kQuasiNewtonLbfgs && mem.lmsize == 0) return;  // no pair store was sized
  if (resetDue(rq)) {
    resetStore(zc, rq, mem);
    return;
  }
  const int32_t n = rq.n;
  lagrangianGradientAt(zc, rq, zc->pre_objGrad, zc->pre_jac, rq.r, mem.lagGradNew);
  lagrangianGradientAt(zc, rq, mem.prevObjGrad, mem.prevJac, rq.r, mem.lagGradOld);
  for (int32_t i = 0; i < n; ++i) rq.y[i] = mem.lagGradNew[i] - mem.lagGradOld[i];
  const double sTy = blasDdot(zc, n, rq.step, 1, rq.y, 1);
  const double yTy = blasDdot(zc, n, rq.y, 1, rq.y, 1);
  const double sTs = blasDdot(zc, n, rq.step, 1, rq.step, 1);
  if (method == kQuasiNewtonBfgs) {
    if (rq.iterationCount == 1) firstBfgsScaling(zc, rq, sTy, yTy, sTs);
    bfgsUpdate(zc, n, rq.step, rq.y, sTy, yTy, rq.dense, rq.Bs);
  } else if (method == kQuasiNewtonSr1) {
    sr1Update(zc, n, rq.step, rq.y, rq.dense, rq.Bs, rq.r);
  } else if (yTy > 0.0 && sTs > 0.0) {
    lmWorkAlloc(zc);
    lbfgsMiddleFactor(zc, mem, n, LbfgsPair{rq.step, rq.y, sTy, yTy, sTs}, rq.iterationCount);
  }
}
