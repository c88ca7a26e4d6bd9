// Tangential step of the barrier CG step (CG mode and the hybrid mode of the
// direct algorithm's fallback), with the slack safeguard, the hybrid mode's
// vertical check (back to the CG mode when the step undoes the normal
// step's reduction) and its multiplier cut.
#include "interior/cg/tangential_step.h"

#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/state/nonfinite.h"
#include "interior/cg/normal_step_system.h"
#include "linalg/blas.h"
#include "linalg/timers.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "linsys/linsys_solve.h"
#include "linsys/projected_cg.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kTimerSlotTangential = 12;
constexpr double kRegularisedRows = 1e-15;
constexpr int kStopFeasible = -401;
constexpr int kStopInfeasible = -411;
constexpr int kInternalError = -600;

bool debugProblem(const ZV_context *zc) { return zc->options.debug == ZV_DEBUG_PROBLEM; }

double dot(ZV_context *zc, int32_t n, const double *a, const double *b) {
  return n > 0 ? blasDdot(zc, n, a, 1, b, 1) : 0.0;
}

// Callback for the projected CG: user is the context, and the Hessian is taken at the current x
// and lambda, so neither may change during a run.
int hessianProduct(void *user, const double *d, double *hd) {
  ZV_context *zc = static_cast<ZV_context *>(user);
  BarrierState *bs = zc->barrierState;
  return barrierHessVecProduct(zc, bs->x, bs->lambda, d, hd);
}

// e is the right-hand side of the primal block and f that of the constraint rows. The call is
// handed kktVectors 0 to 3, the same vectors that newtonTangentialStep uses, so nothing may be
// kept in them across a CG run.
void augSolve(void *user, const double *e, const double *f, double *s, double *y) {
  // The projected CG refines its projections itself.
  constexpr int32_t kAugMaxRefine = 0;
  ZV_context *zc = static_cast<ZV_context *>(user);
  BarrierState *bs = zc->barrierState;
  solveaug(zc, s, y, e, f, bs->kktVectors[0], bs->kktVectors[1], bs->kktVectors[2], bs->kktVectors[3],
           kAugMaxRefine);
}

class TangentialStep {
 public:
  TangentialStep(ZV_context *zc, const double *g, const double *v, const double *vComp)
      : zc_(zc), bs_(zc->barrierState), a_(bs_->cgArrays), g_(g), v_(v), vComp_(vComp), np_(bs_->numPrimal) {
    const int32_t d = std::max(bs_->numPrimal, bs_->numDual);
    qr_ = DenseQrFactors{66 * d + 64, d, bs_->qrRank, bs_->qrRankTol, bs_->qrInts[0], bs_->qrInts[1],
                         bs_->qrWork, bs_->qrReals[0], bs_->qrJacobian, bs_->qrSquare};
  }

  int run() {
    // A tangential step in the null space of A is orthogonal to a normal step in the row space of
    // A, so the squares of their norms add up and the difference is what is left for u. With
    // radius 5 and ||v|| = 4, 25 - 16 = 9 remains, so ||u|| may reach 3.
    double radiusSq = bs_->trustRadius * bs_->trustRadius - dot(zc_, np_, v_, v_);
    if (radiusSq < 0.0) {
      if (debugProblem(zc_)) logMessage(zc_, "ERROR: negative trust region radius for tangential step!\n");
      radiusSq = 0.0;
    }
    a_->tangentRadiusSq = radiusSq;
    bool hybrid = bs_->dualStepOk != 0;
    // The loop body runs at most twice: only a failed vertical check repeats it, and by then
    // hybrid is false, so the second pass returns right after the slack cut.
    for (;;) {
      const int rc = hybrid ? hybridStep() : cgModeStep();
      if (rc != 0) return rc;
      const int32_t undefined = zeroNonFinite(bs_->tangentStep, np_);
      if (undefined > 0 && debugProblem(zc_)) logMessage(zc_, "WARNING: Zustep undefined (%d components)\n", undefined);
      int cut = 0;
      if (bs_->altNormalStep == 0 && bs_->numSlacks > 0) {
        cut = cutTangentialStep(zc_, g_, v_, bs_->tangentStep, a_->firstIterate, hybrid);
      }
      if (!hybrid) return cut;
      // The check comes after the slack cut because it has to judge the u that will be used. On
      // failure, clearing cgSingleStep lets the CG mode run without the single-step flag that
      // hybridStep had set.
      if (verticalCheckFails()) {
        bs_->dualStepOk = 0;
        bs_->cgSingleStep = 0;
        hybrid = false;
        continue;
      }
      // With normalStepSkipped set, hybridStep has not recomputed dualStep, so the multiplier cut
      // is left out as well.
      if (bs_->normalStepSkipped == 0) cutMultiplierStep();
      return cut;
    }
  }

 private:
  CgProblem problem() const {
    const bool useQr = zc_->resolvedLinsolver == ZV_LINSOLVER_DENSEQR;
    CgPrecond *precond = bs_->precondFactored != 0 ? bs_->cgPrecond : nullptr;
    // The preconditioner is passed only while its factors are marked valid. The returned problem
    // points into this object (qr_) and must not outlive it.
    return CgProblem{1,
                     np_,
                     bs_->numDual,
                     bs_->jacNnz,
                     bs_->jacValues,
                     bs_->jacRow,
                     bs_->jacCol,
                     bs_->jacRowNorms,
                     CgHessianProduct{hessianProduct, zc_},
                     useQr ? CG_PROJECT_QR : CG_PROJECT_AUG,
                     CgAugSolve{augSolve, zc_},
                     &qr_,
                     precond,
                     zc_->linsysData[LINSYS_AUG].cntl[0]};
  }

  // 0 done, else the result of the run (1 stop).
  int runCg() {
    CgWork w{};
    double *const *p = a_->cgPrimal;
    w.r = p[0], w.g = p[1], w.d = p[2], w.hd = p[3], w.t = p[4], w.u = p[5], w.dg = p[6], w.tmp = p[7];
    w.ag = a_->cgRows[0], w.zero = a_->cgRows[1], w.dy = a_->cgRows[2];
    std::fill(w.zero, w.zero + bs_->numDual, 0.0);
    const CgBarrierFlags flags{bs_->cgSingleStep, bs_->switchMode, bs_->initialPointPhase};
    // The status is preset so that it holds a defined value whatever way the run ends.
    bs_->cgStatus = CG_STATUS_EARLY;
    const int rc = projectedCg(zc_, problem(), flags, a_->tangentRadiusSq, g_, bs_->lambda, bs_->tangentStep,
                               a_->firstIterate, &bs_->cgStatus, &a_->cgStopTol, &bs_->cgIterations, a_->cgMult,
                               &bs_->augAnalysisDue, &a_->cgState, w);
    bs_->cgProjectionTrouble = a_->cgState.projectionTrouble;
    // Code -1 becomes the feasible or infeasible stop code, any other negative code the internal
    // error. A positive code stops the step too but leaves returnCode as it was.
    if (rc == 0) return 0;
    if (rc == -1) {
      zc_->returnCode = bs_->isFeasible != 0 ? kStopFeasible : kStopInfeasible;
    } else if (rc < 0) {
      zc_->returnCode = kInternalError;
    }
    return 1;
  }

  int cgModeStep() {
    if (bs_->augFactored == 0) {
      if (bs_->linsysShared != 0) {
        // The shared storage holds either the AUG or the KKT matrix. This flag records which, and
        // newtonTangentialStep reads it to decide whether it must form and factor the KKT matrix
        // again.
        bs_->kktHoldsAug = 1;
        barrierKKTform(zc_, 1);
        // A failed factorisation leaves augFactored clear and -522 set.
        if (barrierKKTfactor(zc_, zc_->linsysData[LINSYS_KKT].dim + 1) != LINSYS_FACTOR_USABLE) return 1;
      }
      bs_->augFactored = 1;
    }
    if (runCg() != 0) return 1;
    if (bs_->initialPointPhase != 0 && zc_->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX) {
      // This choice makes lambda + dualStep equal to -cgMult, so a full dual step replaces the
      // multipliers by the negated CG estimate.
      for (int32_t i = 0; i < bs_->numDual; ++i) bs_->dualStep[i] = -(bs_->lambda[i] + a_->cgMult[i]);
    }
    return 0;
  }

  int hybridStep() {
    double *u = bs_->tangentStep, *x1 = a_->firstIterate, *uN = a_->newtonTangent;
    const double radiusSq = a_->tangentRadiusSq;
    bs_->cgSingleStep = 1;
    bs_->cgIterations = 0;
    // In this case the first iterate and the Newton tangent of an earlier call are reused, with no
    // CG run and no KKT solve; only the fit to the current radius is redone.
    if (bs_->normalStepSkipped != 0) {
      const double x1Sq = dot(zc_, np_, x1, x1);
      if (x1Sq > radiusSq) {
        // The division is by a positive number, as x1Sq > radiusSq >= 0 here. With x1Sq = 4 and
        // radiusSq = 1 the factor is sqrt(1/4) = 0.5.
        const double s = std::min(1.0, std::max(0.0, std::sqrt(radiusSq / x1Sq)));
        for (int32_t j = 0; j < np_; ++j) x1[j] *= s;
      }
      std::copy(uN, uN + np_, u);
    } else {
      if (runCg() != 0) return 1;
      if (bs_->cgStatus == CG_STATUS_ZERO) {
        std::fill(u, u + np_, 0.0);
        std::fill(bs_->dualStep, bs_->dualStep + bs_->numDual, 0.0);
      } else {
        newtonTangentialStep();
        // The Newton tangent is saved before the radius and slack cuts change u, so a later reuse
        // starts from the full step and can be cut for a different radius.
        std::copy(u, u + np_, uN);
      }
      zeroNonFinite(u, np_);
      zeroNonFinite(x1, np_);
      zeroNonFinite(bs_->dualStep, bs_->numDual);
    }
    if (dot(zc_, np_, u, u) > radiusSq) toBoundaryFrom(x1, u, radiusSq);
    return 0;
  }

  // u, dualStep := the KKT solve with right-hand side [-(g - A^T lambda); 0].
  void newtonTangentialStep() {
    const int32_t nd = bs_->numDual;
    // A preceding CG mode step may have left the AUG matrix in the shared storage; solving with it
    // would not give the KKT step.
    if (bs_->linsysShared != 0 && bs_->kktHoldsAug != 0) {
      bs_->kktHoldsAug = 0;
      barrierKKTform(zc_, 0);
      barrierKKTfactor(zc_, zc_->linsysData[LINSYS_KKT].dim + 1);
    }
    double *rhs = bs_->kktVectors[0];
    const double *jtLambda = bs_->directPrimal[0];
    // directPrimal[0] must already hold A^T lambda for the current multipliers. The zero block set
    // next asks for A u = 0, so that u does not disturb what the normal step achieved for the
    // constraints.
    for (int32_t j = 0; j < np_; ++j) rhs[j] = -(g_[j] - (nd > 0 ? jtLambda[j] : 0.0));
    std::fill(rhs + np_, rhs + np_ + nd, 0.0);
    barrierKKTsolve(zc_, bs_->tangentStep, bs_->dualStep, rhs, bs_->kktVectors[1], bs_->kktVectors[2],
                    bs_->kktVectors[3], 0, 0);
  }

  // u := x1 + Q (u - x1) on the boundary ||.||^2 = radiusSq when Q < 1.
  void toBoundaryFrom(const double *x1, double *u, double radiusSq) {
    // With k = u - x1, ||x1 + Q k||^2 = radiusSq is the quadratic kk Q^2 + 2 xk Q + xx - radiusSq
    // = 0, and Q is its larger root. For x1 = (3, 0), u = (3, 8) and radiusSq = 25: kk = 64, xk =
    // 0, xx = 9, Q = sqrt(16 * 64) / 64 = 0.5, and u becomes (3, 4).
    double kk = 0.0, xk = 0.0, xx = 0.0;
    for (int32_t j = 0; j < np_; ++j) {
      const double k = u[j] - x1[j];
      kk += k * k;
      xk += x1[j] * k;
      xx += x1[j] * x1[j];
    }
    double Q = 0.0;
    // The max keeps a discriminant that rounding made negative out of the square root. When u
    // equals x1, or Q is not finite, Q = 0 puts u at x1.
    if (kk > 0.0) Q = (std::sqrt(std::max(0.0, (radiusSq - xx) * kk + xk * xk)) - xk) / kk;
    if (!std::isfinite(Q)) Q = 0.0;
    if (Q < 1.0) {
      for (int32_t j = 0; j < np_; ++j) u[j] = x1[j] + Q * (u[j] - x1[j]);
    }
  }

  // With regularised equality rows: does v + u still reduce ||c + A d||?
  bool verticalCheckFails() {
    // Regularisation of the equality rows means the KKT solve no longer enforces A u = 0 exactly,
    // so u can undo part of the normal step's reduction. Without it the test is skipped.
    if (bs_->regDeltaEq <= kRegularisedRows) return false;
    const bool comp = vComp_ != nullptr;
    const double *v = comp ? vComp_ : v_;
    double *d = a_->work[2];
    for (int32_t j = 0; j < np_; ++j) d[j] = v[j] + bs_->tangentStep[j];
    NormalStepSystem sys(zc_, comp);
    // Both norms must cover the same rows: rowExtendedNorm, set by barrierNormalStep in its
    // complementarity-row form, includes theta just as sys.residualNorm does here.
    const double before = comp ? a_->rowExtendedNorm : std::sqrt(sys.residualSq());
    bs_->measures.normalPredRed = before - sys.residualNorm(d);
    return bs_->measures.normalPredRed < 0.0;
  }

  void cutMultiplierStep() {
    double *dl = bs_->dualStep;
    const bool debug = debugProblem(zc_);
    bool reported = false;
    // Non-finite entries are zeroed before the ratio test, since a NaN or infinity would spoil h
    // or the scaling; only the first one is logged.
    for (int32_t i = 0; i < bs_->numDual; ++i) {
      if (std::isfinite(dl[i])) continue;
      if (debug && !reported) logMessage(zc_, "WARNING: dlambda[%d] undefined\n", i);
      reported = true;
      dl[i] = 0.0;
    }
    const double tau = bs_->fracToBoundary;
    double h = 1.0;
    for (int32_t i = 0; i < bs_->numSlacks; ++i) {
      const int32_t k = slackMultiplierIndex(zc_, i);
      // Keeps lambda + h dl at (1 - tau) lambda or above for the slack multipliers, which are
      // taken to be positive. With tau = 0.9, lambda = 2 and dl = -3, h = 1.8 / 3 = 0.6 and the
      // multiplier ends at 0.2. The one factor h then scales the whole dual step, which keeps its
      // direction.
      if (dl[k] < 0.0) h = std::min(h, -tau * bs_->lambda[k] / dl[k]);
    }
    if (h < 1.0) {
      for (int32_t i = 0; i < bs_->numDual; ++i) dl[i] *= h;
    }
  }

  ZV_context *zc_;
  BarrierState *bs_;
  CgStepArrays *a_;
  const double *g_;
  const double *v_;
  const double *vComp_;
  int32_t np_;
  DenseQrFactors qr_{};
};

}  // namespace

int barrierTangentialStep(ZV_context *zc, const double *g, const double *v, const double *vComp) {
  // Evaluated once, so that the start and the accumulation of the timer stay paired whatever the
  // result of the step.
  const bool timed = debugProblem(zc) && zc->timers != nullptr;
  if (timed) timerStart(zc->timers, kTimerSlotTangential);
  const int rc = TangentialStep(zc, g, v, vComp).run();
  if (timed) timerAccumulate(zc->timers, kTimerSlotTangential);
  return rc;
}
