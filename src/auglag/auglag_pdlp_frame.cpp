// Mode 2 of the outer loop: each outer iteration is one restart period of
// the first-order primal-dual LP method on the presolved LP. The set-up
// builds the matrices and the record, the period hands the frame's point and
// multipliers to the method and accepts its restart point, and the weight
// update follows each period.
#include "auglag/auglag_pdlp_frame.h"

#include <algorithm>
#include <vector>

#include "auglag/auglag_debug_files.h"
#include "auglag/auglag_point_updates.h"
#include "auglag/pdlp_convert.h"
#include "auglag/pdlp_iterate.h"
#include "auglag/pdlp_products.h"
#include "auglag/pdlp_rays.h"
#include "auglag/pdlp_setup.h"
#include "context/alloc.h"
#include "context/scratch_array.h"
#include "output/iter_log.h"

struct AugLagrPdlp {
  CompressedMatrix *rows;
  CompressedMatrix *cols;
  PdlpLp lp;
  PdlpState st;
  // The point and multipliers the last period handed back: when the frame's
  // differ at the next period, the products kept in st are recomputed.
  double *lastPoint;
  double *lastMult;
  int32_t cacheValid;
  // The certificate the last periods' displacements gave, and in how many
  // periods in a row.
  PdlpRay ray;
  int32_t rayRuns;
};

namespace {

constexpr int kLogEvery = 10;
constexpr int32_t kRayConfirmations = 2;
constexpr int kInfeasibleCode = -200;
constexpr int kUnboundedCode = -300;

void mirrorRecord(AugLagrState *al, const PdlpState &st) {
  al->numMv = st.numMv;
  al->isAvrg = st.isAvrg;
  al->optGap = st.optGap;
  al->nu = st.nu;
  al->pweight = st.pweight;
}

// The primal gradient (after a change of the multipliers) and the dual
// residual and A x (after a change of the point) of the frame's point.
void refreshProducts(ZV_context *zc, AugLagrState *al, AugLagrPdlp *pd) {
  PdlpState *st = &pd->st;
  const bool all = pd->cacheValid == 0;
  const bool multMoved = all || !std::equal(al->mult, al->mult + al->multLen, pd->lastMult);
  const bool pointMoved = all || !std::equal(al->point, al->point + al->pointLen, pd->lastPoint);
  if (multMoved) {
    Scratch<double> ys(zc, st->multLen);
    pdlpScaleMultZeroFree(st, pd->lp, al->mult, ys.get());
    pdlpPrimalGradient(zc, st, pd->lp, ys.get(), st->primalGrad);
  }
  if (pointMoved) {
    Scratch<double> xs(zc, st->pointLen);
    pdlpScalePoint(st, al->point, xs.get());
    pdlpDualResidual(zc, st, pd->lp, xs.get(), st->dualResid);
    pdlpMultiply(zc, st, pd->lp, xs.get(), st->axCache);
  }
}

// Tests the displacement of the period just ended for a certificate.
void recordRay(ZV_context *zc, AugLagrState *al, AugLagrPdlp *pd) {
  std::vector<double> dy(static_cast<size_t>(zc->pre_m));
  for (int32_t i = 0; i < zc->pre_m; ++i) dy[i] = -al->multStep[i];  // multStep is old minus new
  const PdlpRay ray = pdlpRayCertificate(pd->lp, zc->options.bndrange, al->step, dy.data(), zc->options.infeastol);
  pd->rayRuns = ray == PdlpRay::None ? 0 : ray == pd->ray ? pd->rayRuns + 1 : 1;
  pd->ray = ray;
}

}  // namespace

int augLagrPdlpSetup(ZV_context *zc, AugLagrState *al) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(AugLagrPdlp));
  AugLagrPdlp *pd = static_cast<AugLagrPdlp *>(block);
  al->pdlp = pd;
  pdlpBuildMatrices(zc, zc->pre_m, zc->pre_n, zc->pre_nnzJ, zc->pre_jac, zc->pre_jacIndexCons, zc->pre_jacIndexVars,
                    &pd->rows, &pd->cols);
  pd->lp = PdlpLp{zc->pre_n,       zc->pre_m,       pd->rows,    pd->cols,        zc->pre_xLoBnds,
                  zc->pre_xUpBnds, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->conType, zc->pre_objGrad};
  pdlpAllocState(zc, &pd->st, pd->lp);
  allocDoubles(zc, &pd->lastPoint, static_cast<uint64_t>(std::max(al->pointLen, 1)));
  allocDoubles(zc, &pd->lastMult, static_cast<uint64_t>(std::max(al->multLen, 1)));
  pd->cacheValid = 0;
  pd->ray = PdlpRay::None;
  pd->rayRuns = 0;
  if (pd->st.pointLen != al->pointLen || pd->st.multLen != al->multLen) return -1;
  pdlpSetUp(zc, &pd->st, pd->lp);
  mirrorRecord(al, pd->st);
  return 0;
}

void augLagrPdlpLog(ZV_context *zc, AugLagrState *al, bool finalLine) {
  const int outlev = zc->options.outlev;
  const int it = zc->nIters;
  if (!finalLine && !(outlev > 2 || (outlev == 2 && it % kLogEvery == 0))) return;
  if (it > 0 || finalLine) {
    const IterLogCounters counters{static_cast<uint32_t>(it), static_cast<uint32_t>(zc->nFCEvals)};
    printIterLogLine(zc, outlev, counters, static_cast<uint32_t>(al->subIterTotal), ITER_LOG_ACCEPTED, zc->pre_f,
                     zc->absFeasError, zc->absOptError, al->stepNorm);
  }
  if (augLagrDebugOn(zc)) augLagrWriteSummaryLine(zc, al->debugFiles);
}

int augLagrPdlpPeriod(ZV_context *zc, AugLagrState *al) {
  AugLagrPdlp *pd = al->pdlp;
  if (pd == nullptr) return 0;
  if (al->subIterTotal > 0) refreshProducts(zc, al, pd);
  Scratch<double> newPoint(zc, al->pointLen), newMult(zc, al->multLen);
  const double errorSum = zc->absFeasError + zc->absOptError;
  // maxit bounds the method's iterations, the count the log shows.
  const PdlpPeriod period{al->point,      al->mult,          al->step,       al->multStep,
                          errorSum,       &al->subIterTotal, newPoint.get(), newMult.get(),
                          zc->resolvedMaxit};
  const int rc = lpPrimalDualIterate(zc, &pd->st, pd->lp, period);
  augLagrAcceptPoint(zc, newPoint.get());
  augLagrAcceptMultipliers(zc, newMult.get());
  std::copy(al->point, al->point + al->pointLen, pd->lastPoint);
  std::copy(al->mult, al->mult + al->multLen, pd->lastMult);
  pd->cacheValid = 1;
  recordRay(zc, al, pd);
  mirrorRecord(al, pd->st);
  augLagrSyncReport(zc, al);
  return rc;
}

int augLagrPdlpRayCode(const AugLagrState *al) {
  const AugLagrPdlp *pd = al->pdlp;
  if (pd == nullptr || pd->rayRuns < kRayConfirmations) return 0;
  return pd->ray == PdlpRay::Dual ? kInfeasibleCode : kUnboundedCode;
}

void augLagrPdlpUpdateWeight(ZV_context *zc, AugLagrState *al) {
  if (al->pdlp == nullptr) return;
  // The re-evaluation maps the multipliers through the application problem,
  // which adds a split row's two multipliers onto one of them: the test of
  // the next iteration measures the period's own multipliers.
  std::copy(al->mult, al->mult + al->multLen, zc->pre_l);
  pdlpUpdatePrimalWeight(&al->pdlp->st, al->step, al->multStep);
  mirrorRecord(al, al->pdlp->st);
}

void augLagrPdlpRelease(ZV_context *, AugLagrState *al) {
  AugLagrPdlp *pd = al->pdlp;
  if (pd == nullptr) return;
  pdlpFreeState(&pd->st);
  pdlpFreeMatrices(&pd->rows, &pd->cols);
  freeDoubles(&pd->lastPoint);
  freeDoubles(&pd->lastMult);
  void *block = pd;
  freeBytes(&block);
  al->pdlp = nullptr;
}
