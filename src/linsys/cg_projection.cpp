// Projection of a CG residual onto the null space of A, g = P v with the
// multipliers y, by the augmented-system solve or dense QR (refined while
// the rows of A g are not small relative to g) or by the preconditioner.
// Outcomes: 0, or -600 from the preconditioner; an inaccurate projection
// raises the trouble and ill-conditioning flags.
#include <algorithm>
#include <cmath>

#include "linalg/blas.h"
#include "linalg/sparse_products.h"
#include "linsys/cg_settings.h"
#include "linsys/projected_cg.h"

namespace {

constexpr double kRefineTol = 2.220446049250313e-14;
constexpr double kRefineEarlyStop = 2.220446049250313e-16;
constexpr double kTroubleTol = 1e-4;
constexpr double kTinyRowNorm = 1e-15;
constexpr double kTinyRowRatio = 1e16;
constexpr double kPivotTolLimit = 0.5;
constexpr int kMaxRefineRounds = 7;

int base(const CgProblem &prob) { return prob.barrierClass ? 0 : 1; }

// One solve of the unpreconditioned system with right-hand side [e; f].
void solveSystem(ZV_context *zc, const CgProblem &prob, const double *e, const double *f,
                 double *s, double *y) {
  if (prob.projection == CG_PROJECT_QR) {
    const DenseQrFactors &q = *prob.qr;
    qrProjectNullSpace(zc, prob.n, prob.m, q.rank, q.Q, prob.n, e, s);
    qrLeastSquaresSolve(zc, prob.n, prob.m, q.rank, q.A, prob.n, q.jpvt, q.tau, q.work, q.lwork,
                        e, y);
  } else {
    prob.aug.solve(prob.aug.user, e, f, s, y);
  }
}

// Signed largest row ratio (A g)_i / rowNorm_i over ||g||; ag := A g.
double projectionError(ZV_context *zc, const CgProblem &prob, const double *g, double *ag) {
  const double gnorm = blasDnrm2(zc, prob.n, g, 1);
  if (!(gnorm > 0.0)) {
    std::fill(ag, ag + prob.m, 0.0);
    return 0.0;
  }
  cooMatVec(zc, base(prob), 0, prob.m, prob.nnz, prob.values, prob.rows, prob.cols, g, ag);
  double worst = 0.0;
  for (int32_t i = 0; i < prob.m; ++i) {
    const double q = prob.rowNorm[i] <= kTinyRowNorm ? kTinyRowRatio : ag[i] / prob.rowNorm[i];
    worst = i == 0 ? q : std::max(worst, q);
  }
  return worst / gnorm;
}

}  // namespace

int cgProjectResidual(ZV_context *zc, const CgProblem &prob, const CgBarrierFlags &flags,
                      const double *v, double *g, double *y, int32_t *illConditioned,
                      CgRunState *state, const CgWork &w) {
  const int32_t n = prob.n, m = prob.m;
  const bool precond = cgPreconditioned(zc, prob, flags);
  if (m == 0 && !precond) {
    std::copy(v, v + n, g);
    return 0;
  }
  if (precond) {
    const int status = cgPrecondApply(zc, prob.precond, v, g);
    if (status != 0) return status;
  } else {
    std::fill(w.zero, w.zero + m, 0.0);
    solveSystem(zc, prob, v, w.zero, g, y);
  }

  double err = projectionError(zc, prob, g, w.ag);
  double vg = blasDdot(zc, n, v, 1, g, 1);
  if (!precond && (std::fabs(err) > kRefineTol || vg < 0.0)) {
    for (int round = 0; round < kMaxRefineRounds; ++round) {
      // u = v - g - A^T y, f = -A g.
      cooMatTransVec(zc, base(prob), n, m, prob.nnz, prob.values, prob.rows, prob.cols, y, w.tmp);
      for (int32_t j = 0; j < n; ++j) w.u[j] = v[j] - g[j] - w.tmp[j];
      for (int32_t i = 0; i < m; ++i) w.ag[i] = -w.ag[i];
      solveSystem(zc, prob, w.u, w.ag, w.dg, w.dy);
      blasDaxpy(zc, n, w.dg, 1, g, 1, 1.0);
      blasDaxpy(zc, m, w.dy, 1, y, 1, 1.0);
      err = projectionError(zc, prob, g, w.ag);
      vg = blasDdot(zc, n, v, 1, g, 1);
      if (std::fabs(err) <= kRefineEarlyStop && vg >= 0.0) break;
    }
  }
  if (std::fabs(err) > kTroubleTol) {
    if (prob.barrierClass) state->projectionTrouble = 1;
    if (prob.pivotTol <= kPivotTolLimit) *illConditioned = 1;
  }
  return 0;
}
