// The MA57 frontal factorisation kernel and its working state.
#pragma once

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

// One frontal matrix: entry (i, j) at a[(j-1)*nfront + (i-1)], its index list
// at IFACT(iwpos ..).
struct Ma57Front {
  double *a;
  int64_t nfront, nass, npiv = 0, zeroCols = 0;
  OneBased<int64_t> idx;
  double &at(int64_t i, int64_t j) const { return a[(j - 1) * nfront + (i - 1)]; }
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
