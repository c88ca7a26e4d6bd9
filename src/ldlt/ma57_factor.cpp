/*
 * Runs the numerical factorisation around the kernel ma57od_. A fresh call copies the values and
 * column indices to the end of the working parts of FACT and IFACT, optionally scales them, and
 * calls the kernel; an interrupted one goes straight back to the kernel with the state in HOLD.
 * IWORK holds the variable at each pivot position and is what KEEP(1..N) is rebuilt from, so a
 * caller must preserve it between an interruption and the next call.
 */
#include "ldlt/ma57_factor.h"

#include <algorithm>
#include <cmath>

#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_keep.h"
#include "ldlt/ma57_kernel.h"

// Behind the la working words come five words and n diagonal values (ICNTL(7) = 4), n scale
// factors (ICNTL(15) = 1) and the largest magnitude in the very last word. With n = 10 and both
// options the tail is 15 + 10 + 1 = 26.
int64_t ma57FactTail(int64_t n, const int64_t *ICNTL) {
  return 1 + (ICNTL[14] == 1 ? n : 0) + (ICNTL[6] == 4 ? n + 5 : 0);
}

namespace {

// Fingerprint of the values, kept in HOLD(5) while a factorisation is
// interrupted so that a call with other values starts afresh instead of
// resuming the old matrix.
int64_t valueFingerprint(const double *a, int64_t ne) {
  // Hashing bytes makes even 0.0 and -0.0 differ. Unsigned overflow wraps, and the final shift
  // keeps the result non-negative.
  uint64_t h = 1469598103934665603ull;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(a);
  for (int64_t i = 0; i < ne * static_cast<int64_t>(sizeof(double)); ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return static_cast<int64_t>(h >> 1);
}

// Scales the expanded structure with the factors in the tail of FACT
// (computed here unless the context asks to reuse them); returns the new
// largest magnitude.
double applyScaling(int64_t n, int64_t expne, OneBased<double> fact, int64_t lfact, int64_t la,
                    OneBased<int64_t> ifact, int64_t lifact, OneBased<int64_t> keep,
                    OneBased<int64_t> iwork, OneBased<double> rinfo, ZV_context *zc) {
  Ma57KeepLayout lay{n, 0};
  OneBased<double> scale = fact.from(lfact - n);
  OneBased<int64_t> lrow = keep.from(lay.lrowPos());
  if (!(zc && zc->ma57ReuseScaling))
    ma57ComputeScaling(n, expne, fact, la, ifact, lifact, lrow, iwork, keep, scale);
  double lo = scale(1), hi = scale(1);
  for (int64_t v = 1; v <= n; ++v) {
    lo = std::min(lo, scale(v));
    hi = std::max(hi, scale(v));
    // Clamped only after lo and hi are updated, so a factor of 1e8 is reported in RINFO(17) but
    // applied as 1e6.
    scale(v) = std::min(std::max(scale(v), 1e-6), 1e6);
  }
  rinfo(16) = lo;
  rinfo(17) = hi;
  double biga = 0;
  int64_t slot = 0;
  for (int64_t p = 1; p <= n; ++p) {
    // Rows run by pivot position while scale is indexed by variable, so iwork translates the row;
    // column indices are already variable numbers.
    double sr = scale(iwork(p));
    for (int64_t k = 0; k < lrow(p); ++k, ++slot) {
      double &v = fact(la - expne + 1 + slot);
      v *= sr * scale(ifact(lifact - expne + 1 + slot));
      biga = std::max(biga, std::fabs(v));
    }
  }
  return biga;
}

}  // namespace

int MA57BD(const int64_t *N, const int64_t *NE, const double *A, double *FACT,
           const int64_t *LFACT, int64_t *IFACT, const int64_t *LIFACT, const int64_t *LKEEP,
           int64_t *KEEP, int64_t *IWORK, const int64_t *ICNTL, const double *CNTL,
           int64_t *INFO, double *RINFO, ZV_context *context) {
  auto info = oneBased(INFO);
  auto rinfo = oneBased(RINFO);
  auto icntl = oneBased(ICNTL);
  const int64_t n = *N, ne = *NE, lfact = *LFACT, lifact = *LIFACT;
  info(17) = info(18) = 0;
  if (!ma57CheckSizes(n, ne, *LKEEP, INFO)) return 0;
  if (icntl(7) < 1 || icntl(7) > 4) {
    info(1) = -10;
    info(2) = icntl(7);
    return 0;
  }
  auto keep = oneBased(KEEP);
  auto fact = oneBased(FACT);
  auto ifact = oneBased(IFACT);
  auto iwork = oneBased(IWORK);
  Ma57KeepLayout lay{n, ne};
  const bool scaling = icntl(15) == 1;
  const int64_t tail = ma57FactTail(n, ICNTL);
  const int64_t la = lfact - tail;
  const int64_t expne = keep(lay.expnePos());
  const int64_t realNeed = scaling ? std::max(expne + tail + 1, 3 * (n + expne) + tail)
                                   : expne + tail + 1;
  const int64_t intNeed = scaling ? std::max(n + expne + 5, 5 * n + 3 * expne + 1)
                                  : n + expne + 5;
  auto realShort = [&]() {
    info(1) = -3;
    info(2) = lfact;
    info(17) = realNeed;
    return 0;
  };
  auto intShort = [&]() {
    info(1) = -4;
    info(2) = lifact;
    info(18) = intNeed;
    return 0;
  };
  if (la <= expne) return realShort();
  if (lifact < n + expne + 5) return intShort();
  if (scaling && lfact < 3 * n + 3 * expne + tail) return realShort();
  if (scaling && lifact <= 5 * n + 3 * expne) return intShort();

  OneBased<int64_t> hold = keep.from(lay.holdPos());
  // Lives in the last word of FACT so that it survives an interruption; ma57ExpandFactors moves it
  // to the end of the larger array.
  double &biga = fact(lfact);
  const int64_t fingerprint = valueFingerprint(A, ne);
  if (hold(1) >= 1 && hold(5) != fingerprint) {
    // The interrupted run may have left KEEP(1..N) changed, so the order is rebuilt before
    // starting afresh.
    for (int64_t p = 1; p <= n; ++p) keep(iwork(p)) = p;
    hold(1) = 0;
  }
  if (hold(1) < 1) {
    // Slots that no input entry maps to must read as zero.
    for (int64_t j = la - expne + 1; j <= la; ++j) fact(j) = 0.0;
    biga = 0;
    OneBased<int64_t> map = keep.from(lay.mapPos());
    for (int64_t k = 1; k <= ne; ++k) {
      biga = std::max(biga, std::fabs(A[k - 1]));
      if (map(k) > 0) fact(la - expne + map(k)) = A[k - 1];
    }
    rinfo(18) = biga;
    for (int64_t j = 1; j <= expne; ++j)
      ifact(lifact - expne + j) = keep(lay.colPos() + j - 1);
    // Must precede scaling, which is handed KEEP as well; the order is restored from this inverse.
    for (int64_t i = 1; i <= n; ++i) iwork(keep(i)) = i;
    if (scaling) {
      biga = applyScaling(n, expne, fact, lfact, la, ifact, lifact, keep, iwork, rinfo, context);
      for (int64_t p = 1; p <= n; ++p) keep(iwork(p)) = p;
    } else {
      rinfo(16) = rinfo(17) = 1.0;
    }
  }
  int64_t expneCopy = expne, laCopy = la, nsteps = keep(lay.nstepsPos());
  double *diag = icntl(7) == 4 ? fact.ptr(la + 6) : fact.ptr(1);
  double *schnab = icntl(7) == 4 ? fact.ptr(la + 1) : fact.ptr(1);
  ma57od_(N, &expneCopy, FACT, &laCopy, IFACT, LIFACT, keep.ptr(lay.lrowPos()), IWORK, &nsteps,
          keep.ptr(lay.nstkPos()), keep.ptr(lay.nodePos()), diag, schnab, KEEP, CNTL, ICNTL,
          INFO, RINFO, hold.base, &biga, context);
  // Returns before KEEP is rebuilt, as the kernel needs its state on resuming; the fingerprint
  // ties that state to these values.
  if (info(1) == 10 || info(1) == 11) {
    hold(5) = fingerprint;
    return 0;
  }
  for (int64_t p = 1; p <= n; ++p) keep(iwork(p)) = p;
  // The kernel saw only la words, so the tail is added to the lengths it reports.
  info(17) += tail;
  info(19) += tail;
  if (scaling) {
    info(17) = std::max(info(17), 3 * n + 3 * expne + tail);
    info(19) = std::max(info(19), 3 * n + 3 * expne + tail);
    info(18) = std::max(info(18), 5 * n + 3 * expne + 1);
    info(20) = std::max(info(20), 5 * n + 3 * expne + 1);
  }
  if (info(1) == -3) {
    info(2) = lfact;
    info(17) = std::max(info(17), realNeed);
  } else if (info(1) == -4) {
    info(2) = lifact;
    info(18) = std::max(info(18), intNeed);
  }
  return 0;
}
