// Work arrays of the active-set block, grown to the largest dimensions any
// run of the context has needed so far (never shrunk).
#include <algorithm>
#include <initializer_list>

#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "context/alloc.h"

namespace {

// The projected CG takes eight vectors of n and three of the working set
// (at most n), then its first iterate, the multipliers and the row norms.
constexpr int64_t kEqpCgVectors = 14;

uint64_t count(int64_t v) { return static_cast<uint64_t>(std::max<int64_t>(v, 1)); }

void ints(ZV_context *zc, std::initializer_list<int32_t **> ps, int64_t n) {
  for (int32_t **p : ps) allocInts(zc, p, count(n));
}
void doubles(ZV_context *zc, std::initializer_list<double **> ps, int64_t n) {
  for (double **p : ps) allocDoubles(zc, p, count(n));
}

}  // namespace

void activeSetAllocWork(ZV_context *zc, int32_t n, int32_t m) {
  ActiveSetState *as = zc->activeSetState;
  OneSidedRowForm &r = as->rows;
  ActiveSetDims &d = as->allocated;
  const int64_t lpStep = n + 2 * int64_t{zc->pre_nEq} + zc->pre_nIneq + zc->pre_nRanged + r.numCompCons +
                         (as->plaEnabled != 0 ? n : 0);
  d.n = std::max<int64_t>(d.n, n);
  d.m = std::max<int64_t>(d.m, m);
  d.nRows = std::max<int64_t>(d.nRows, r.nRows);
  d.rowJacNnz = std::max(d.rowJacNnz, r.rowJacNnz);
  d.lpNnz = std::max(d.lpNnz, as->lpNnz);
  d.lpCols = std::max<int64_t>(d.lpCols, as->lpCols);
  d.lpStep = std::max(d.lpStep, std::max<int64_t>(lpStep, as->lpCols));
  d.jacNnz = std::max(d.jacNnz, zc->pre_nnzJ);

  ints(zc, {&as->wsVar, &as->eqpBoundHit, &r.rowJacColCount, &r.rowJacFill, &as->asMissingDiag}, d.n);
  ints(zc, {&as->wsRow, &as->rowViolationSign, &as->eqpRowViolated, &r.rowToCon, &r.rowEntryCount}, d.nRows);
  ints(zc, {&r.conToRow}, d.m);
  ints(zc, {&r.rowJacRow, &r.rowJacCol}, d.rowJacNnz);
  ints(zc, {&as->lpMatIndex}, d.lpNnz);
  ints(zc, {&as->lpBasis}, d.lpCols + d.nRows);
  allocInt64s(zc, &r.rowJacColStart, count(d.n + 1));
  allocInt64s(zc, &as->lpMatStart, count(d.lpCols + 1));
  doubles(zc,
          {&as->x, &as->xStart, &as->xTrial, &as->step, &as->gradient, &as->eqpGradient, &as->eqpStep,
           &as->socStep, &as->eqpMinusCauchy, &as->normalStep, &as->cauchyStep, &as->work[0], &as->work[1],
           &as->work[2], &as->prevGradient},
          d.n);
  doubles(zc,
          {&as->rowValues, &as->rowValuesTrial, &as->rowValuesLp, &as->rowValuesNormal, &as->rowValuesCauchy},
          d.nRows);
  doubles(zc, {&r.rowJacValues}, d.rowJacNnz);
  doubles(zc, {&r.rowMultipliers}, d.n + d.nRows);
  doubles(zc, {&as->lpStep}, d.lpStep + d.nRows + 1);
  doubles(zc, {&as->multiplierWork}, d.nRows + 2 * d.n);
  doubles(zc, {&as->lpRowWork}, d.nRows + 1);
  doubles(zc, {&as->prevJacValues}, d.jacNnz);
  // EQP and trial-step arrays (the working set never has more than n members).
  doubles(zc, {&as->eqpWsMultipliers}, d.n);
  doubles(zc, {&as->eqpMultipliers}, d.nRows + d.n);
  doubles(zc, {&as->eqpKktRhs}, 2 * d.n);
  doubles(zc, {&as->eqpCgWork}, kEqpCgVectors * d.n);
  // The working-set Jacobian: every row entry and one entry per bound.
  ints(zc, {&as->wsJacRow, &as->wsJacCol}, d.rowJacNnz + d.n);
  doubles(zc, {&as->wsJacValues}, d.rowJacNnz + d.n);
  doubles(zc, {&as->loop.estimate, &as->loop.rowEstimate, &as->loop.lpDualEstimate}, d.m + d.n);
  doubles(zc, {&as->loop.cAccepted}, d.m);
  allocLpSubproblem(zc, as);
}
