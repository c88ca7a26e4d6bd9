/*
 * Creates the active-set state block on first use and takes it apart again. The context's
 * activeSetState pointer drives both ends: null makes ensureActiveSetState build a block and makes
 * freeActiveSetState return at once. Teardown works from the inside out, from debug files through
 * arrays, linear systems and LP data to the block itself.
 */
#include "activeset/active_set_state.h"

#include <initializer_list>
#include <new>

#include "context/alloc.h"
#include "output/active_set_debug_files.h"

namespace {

void freeSystem(ActiveSetSystem &s) {
  // PARDISO's internal factor memory hangs off the handle in s.pt, not off the arrays below, so it
  // needs its own release call.
  releaseActiveSetPardiso(s);
  freeDoubles(&s.values);
  freeInts(&s.irn);
  freeInts(&s.jcn);
  freeInt64s(&s.rowStart);
  freeInt64s(&s.col);
  freeInt64s(&s.ikeep);
  freeInt64s(&s.iw1);
  freeDoubles(&s.fact);
  freeInt64s(&s.ifact);
  freeInt64s(&s.keep);
  freeInt64s(&s.iwork);
  freeDoubles(&s.rhs);
  freeDoubles(&s.acc);
  freeDoubles(&s.best);
}

}  // namespace

void releaseActiveSetPardiso(ActiveSetSystem &s) {
  // The flag makes a repeated call, or one for a system without a live handle, a no-op.
  if (s.pardisoLive == 0) return;
  const int64_t one = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, phase = PARDISO_PHASE_RELEASE, zero = 0;
  int64_t n = s.order, error = 0;
  double dummy = 0.0;
  // The release phase reads no matrix, so dummies and null stand in for the values, indices and
  // vectors.
  pardiso_64(s.pt, &one, &one, &mtype, &phase, &n, &dummy, nullptr, nullptr, nullptr, &one, s.iparm, &zero,
             &dummy, &dummy, &error);
  s.pardisoLive = 0;
}


ActiveSetState *ensureActiveSetState(ZV_context *zc) {
  if (zc->activeSetState == nullptr) {
    void *block = nullptr;
    allocBytes(zc, &block, sizeof(ActiveSetState));
    // Placement new runs the member initialisers, several of them nonzero (stepAccepted 1, tauEqp
    // 1.0), and constructs the vector members in the raw bytes.
    zc->activeSetState = new (block) ActiveSetState();
  }
  return zc->activeSetState;
}

void freeActiveSetState(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  if (as == nullptr) return;
  // Must come while the block exists, since debugFiles is one of its members.
  finishActiveSetDebugFiles(zc);
  OneSidedRowForm &r = as->rows;
  for (int32_t **p : {&r.conToRow, &r.rowJacFill, &r.rowJacRow, &r.rowJacCol, &r.rowToCon, &r.rowJacColCount,
                      &r.rowEntryCount, &as->wsVar, &as->wsRow, &as->rowViolationSign, &as->eqpRowViolated,
                      &as->eqpBoundHit, &as->lpMatIndex, &as->lpBasis, &as->asMissingDiag, &as->wsJacRow,
                      &as->wsJacCol, &as->qrJpvt, &as->qrInvPerm}) {
    freeInts(p);
  }
  for (int64_t **p : {&r.rowJacColStart, &as->lpMatStart}) freeInt64s(p);
  for (double **p : {&r.rowMultipliers, &r.rowJacValues, &as->x, &as->gradient, &as->step, &as->work[0],
                     &as->work[1], &as->work[2], &as->lpRowWork, &as->xStart, &as->xTrial, &as->eqpGradient,
                     &as->eqpStep, &as->socStep, &as->eqpMinusCauchy, &as->normalStep, &as->cauchyStep,
                     &as->rowValues, &as->rowValuesTrial, &as->rowValuesLp, &as->rowValuesNormal,
                     &as->rowValuesCauchy, &as->lpStep, &as->multiplierWork, &as->prevGradient,
                     &as->prevJacValues, &as->wsJacValues, &as->qrTau, &as->qrWork, &as->qrA, &as->qrQ, &as->eqpWsMultipliers,
                     &as->eqpMultipliers, &as->eqpKktRhs, &as->eqpCgWork, &as->loop.estimate, &as->loop.rowEstimate,
                     &as->loop.lpDualEstimate, &as->loop.cAccepted}) {
    freeDoubles(p);
  }
  freeSystem(as->aug);
  freeSystem(as->kkt);
  freeLpSubproblem(as);
  // Memory from placement new needs an explicit destructor call, which releases vectors such as
  // misqp.bestX; freeBytes returns only the raw bytes.
  as->~ActiveSetState();
  void *block = as;
  freeBytes(&block);
  zc->activeSetState = nullptr;
}
