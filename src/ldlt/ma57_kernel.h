// The MA57 frontal factorisation kernel and its working state.
#pragma once

#include <algorithm>
#include <cstdint>

#include "context/context.h"
#include "ldlt/ma57_factor.h"
#include "ldlt/one_based.h"

// Multifrontal factorisation of the values laid out by MA57BD (all arguments
// by address, positions 1-based); returns 0, the outcome is in INFO.
int ma57od_(const int64_t *N, const int64_t *EXPNE, double *FACT, const int64_t *LA,
            int64_t *IFACT, const int64_t *LIFACT, const int64_t *LROW, const int64_t *PERM,
            const int64_t *NSTEPS, const int64_t *NSTK, const int64_t *NODE, double *DIAG,
            double *SCHNAB, int64_t *PPOS, const double *CNTL, const int64_t *ICNTL,
            int64_t *INFO, double *RINFO, int64_t *HOLD, const double *BIGA,
            ZV_context *context);

// Moves the stack (positions top+1 .. start-1) of FACT (isReal != 0) or IFACT
// up so that it ends at next-1; top and start follow. Returns 0.
int ma57MoveStack(double *FACT, int64_t *IFACT, int64_t *top, int64_t *start,
                  const int64_t *next, const int64_t *isReal);
// Final pass over the block records: moves the 2x2 off-diagonal values of
// D^-1 behind the blocks (advancing *last) and turns the stored negated
// multipliers of every pivot triangle into multipliers. Returns 0.
int ma57FinishFactors(double *FACT, const int64_t *LA, const int64_t *IFACT,
                      const int64_t *LIFACT, int64_t *last);
double ma57LargestDouble();
double ma57Epsilon();

// Counters and parameters of one factorisation (saved in HOLD across a stop
// for storage).
struct Ma57KernelState {
  ZV_context *zc;
  int64_t n, la, lifact, strategy, icntl8, blockSize, dropZeroColumns;
  double u, tol, utarg, stctol;
  bool lstat;
  int32_t negLimit;
  OneBased<double> fact;
  OneBased<int64_t> ifact, ppos, info;
  OneBased<double> rinfo, diag, schnab;
  // Factor counters.
  int64_t nblk = 0, ntwo = 0, neig = 0, npivt = 0, maxfrt = 0;
  int64_t apos = 1, iwpos = 6, fpos = 1;
  int64_t ncmpbr = 0, ncmpbi = 0;
  int64_t pivotSign = 0, phase = 1;
  // Storage pointers and accounting.
  int64_t rtop = 0, rstart = 0, rnext = 0, itop = 0, istart = 0, inext = 0;
  int64_t liveReals = 0, keptReals = 0, liveInts = 0, keptInts = 0;
  int64_t realStack = 0, intStack = 0;
  int64_t realPeakLive = 0, realPeakKept = 0, intPeakLive = 0, intPeakKept = 0;
  bool discarding = false;
  // Set when the kernel must return (error, early stop, stop for storage).
  bool stop = false;
};

// Columns per group of a front in the compact layout.
constexpr int64_t kMa57FrontGroup = 256;
// Smallest front order held in the compact layout.
constexpr int64_t kMa57CompactOrder = 1024;

// One frontal matrix, its index list at IFACT(iwpos ..). Square layout:
// entry (i, j) at a[(j-1)*nfront + (i-1)], the strict upper triangle holding
// the unscaled pivot rows. Compact layout: the columns in groups of
// kMa57FrontGroup, group t (0-based) stored by columns with rows
// t*kMa57FrontGroup+1 .. nfront only, one group after the other; the
// unscaled pivot rows still needed go to the buffer w behind the front.
// Everything up to limit belongs to the front (its room in FACT).
struct Ma57Front {
  double *a;
  int64_t nfront, nass, npiv = 0, zeroCols = 0;
  OneBased<int64_t> idx;
  bool compact = false;
  double *limit = nullptr;
  // Saved pivot rows: row p, column c at w[(c - wc0) * ldw + (p - w0)].
  double *w = nullptr;
  int64_t w0 = 1, wc0 = 1, ldw = 0, wcols = 0;

  static int64_t groupStart(int64_t j) { return (j - 1) / kMa57FrontGroup * kMa57FrontGroup; }
  // Leading dimension of column j.
  int64_t ld(int64_t j) const { return compact ? nfront - groupStart(j) : nfront; }
  // Last column stored with the same leading dimension as column j.
  int64_t groupEnd(int64_t j) const {
    return compact ? std::min(nfront, groupStart(j) + kMa57FrontGroup) : nfront;
  }
  // (i, j), i from the first row of j's group (any i in the square layout).
  double &at(int64_t i, int64_t j) const {
    if (!compact) return a[(j - 1) * nfront + (i - 1)];
    const int64_t t = (j - 1) / kMa57FrontGroup, ps = t * kMa57FrontGroup;
    return a[ps * nfront - kMa57FrontGroup * ps * (t - 1) / 2 + (j - 1 - ps) * (nfront - ps) +
             (i - 1 - ps)];
  }
  // The unscaled value of pivot row p in column c > p.
  double &saved(int64_t p, int64_t c) const {
    return compact ? w[(c - wc0) * ldw + (p - w0)] : at(p, c);
  }
  int64_t savedLd() const { return compact ? ldw : nfront; }
  // Reals the layout occupies from a.
  static int64_t compactSize(int64_t nfront);
  int64_t size() const { return compact ? compactSize(nfront) : nfront * nfront; }
  // Space behind the saved rows (for copies of pivot columns).
  double *scratch() const { return compact ? w + ldw * wcols : limit; }
  // Points the saved rows at pivots from p0 and columns from c0 (rows by
  // cols), true when they and nfront * rows reals of scratch fit.
  bool placeSaved(int64_t p0, int64_t c0, int64_t rows, int64_t cols);
  // Turns a compact front into the square layout in place.
  void toSquare();
};

// Slices of the blocked updates that one matrix product covers: about 128
// columns, so that the multipliers are packed once per product rather than
// once per slice; the triangle above the diagonal that this computes in
// excess is never read.
inline int64_t ma57SlicesPerProduct(int64_t sliceWidth) {
  return sliceWidth >= 128 ? 1 : 128 / sliceWidth;
}

// Chooses the pivots of the front, eliminates them and applies every update
// of the fully summed columns; sets front.npiv (and zero columns).
void ma57EliminateFront(Ma57KernelState &st, Ma57Front &front);
// Applies the pivots to the contribution part and copies the contribution
// block onto the real stack (positions npiv+zeroCols+1 .. nfront).
void ma57UpdateContribution(Ma57KernelState &st, Ma57Front &front);
// Turns the eliminated front (its contribution block already on the stack)
// into the stored factor block at front.a: the pivot triangle packed by
// columns, then the off-diagonal block pivot by pivot.
void ma57PackFactors(const Ma57Front &front);
