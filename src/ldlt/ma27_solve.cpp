/*
 * Solves a symmetric system with finished factors, overwriting the right-hand side. MA27CD runs
 * ma27ForwardSolve, then ma27BackSolve, over the same block records. The order is fixed: the
 * forward pass stores each record's position in IW1 and returns the number of factor values used,
 * and the backward pass needs both to walk from the end. Diagonal entries are skipped going
 * forward and applied going back.
 */
#include "ldlt/ma27_solve.h"

#include <algorithm>
#include <cstdio>

namespace ma27 {
namespace {

// index holds ncols variable numbers counted from 1, pivot rows first. A negative one marks the
// first row of a 2x2 pivot, hence std::abs at each use.
struct Block {
  int64_t ncols;
  int64_t nrows;
  const int64_t *index;
};

// A negative first word packs a one-row block: -7 means 7 columns with the indices in the next
// word, while 7, 3 puts them one word later.
Block readBlock(const int64_t *iw, int64_t pos) {
  if (iw[pos] < 0) return Block{-iw[pos], 1, iw + pos + 1};
  return Block{iw[pos], iw[pos + 1], iw + pos + 2};
}

// Access to the block's right-hand side entries, either gathered into w
// (direct) or through the index list (indexed).
struct BlockVector {
  const Block &b;
  double *rhs;
  double *w;
  bool direct;
  double &operator[](int64_t k) const {
    return direct ? w[k] : rhs[std::abs(b.index[k]) - 1];
  }
  void gather() const {
    if (!direct) return;
    for (int64_t k = 0; k < b.ncols; ++k) w[k] = rhs[std::abs(b.index[k]) - 1];
  }
  void scatter() const {
    if (!direct) return;
    for (int64_t k = 0; k < b.ncols; ++k) rhs[std::abs(b.index[k]) - 1] = w[k];
  }
};

// Blocks of 10 or more rows share one width threshold; 3 rows read icntl[7] for base 5 and
// icntl[17] for base 15. nrows must be at least 1.
bool directAccess(const Block &b, const int64_t *icntl, int64_t base) {
  return b.ncols >= icntl[base + std::min<int64_t>(b.nrows, 10) - 1];
}

// Offset of row r (0-based) inside a block of ncols columns.
int64_t rowOffset(int64_t r, int64_t ncols) { return r * ncols - r * (r - 1) / 2; }

}  // namespace

int64_t ma27ForwardSolve(int64_t nblocks, const double *a, const int64_t *iw, double *w,
                         double *rhs, int64_t *iw1, const int64_t *icntl) {
  int64_t pos = 1;
  int64_t apos = 0;
  for (int64_t blk = 0; blk < nblocks; ++blk) {
    iw1[blk] = pos;
    const Block b = readBlock(iw, pos);
    pos = (b.index - iw) + b.ncols;
    const BlockVector x{b, rhs, w, directAccess(b, icntl, 5)};
    x.gather();
    for (int64_t r = 0; r < b.nrows;) {
      const double *row = a + apos;
      const int64_t len = b.ncols - r;
      if (b.index[r] < 0) {
        const double *next = row + len;
        const double t1 = x[r];
        const double t2 = x[r + 1];
        // row[1] and next[0] belong to the pivot itself and wait for the backward pass. next
        // starts one column later than row, hence the extra -1.
        for (int64_t c = r + 2; c < b.ncols; ++c) x[c] += row[c - r] * t1 + next[c - r - 1] * t2;
        apos += len + len - 1;
        r += 2;
      } else {
        const double t = x[r];
        for (int64_t c = r + 1; c < b.ncols; ++c) x[c] += row[c - r] * t;
        apos += len;
        r += 1;
      }
    }
    x.scatter();
  }
  return apos;
}

void ma27BackSolve(int64_t nblocks, const double *a, int64_t end, const int64_t *iw, double *w,
                   double *rhs, const int64_t *iw1, const int64_t *icntl) {
  for (int64_t blk = nblocks - 1; blk >= 0; --blk) {
    const Block b = readBlock(iw, iw1[blk]);
    // The block's start is found by subtracting its size, so end must be exactly what the forward
    // pass returned.
    const int64_t start = end - trapezoidSize(b.nrows, b.ncols);
    end = start;
    const BlockVector x{b, rhs, w, directAccess(b, icntl, 15)};
    x.gather();
    auto rowSum = [&](const double *row, int64_t r, int64_t from) {
      double sum = 0.0;
      for (int64_t c = from; c < b.ncols; ++c) sum += row[c - r] * x[c];
      return sum;
    };
    for (int64_t r = b.nrows - 1; r >= 0;) {
      // Going up, a pair is recognised at its first row, r - 1. Only that row may be negative, or
      // a single pivot below would be taken for half of a pair.
      if (r >= 1 && b.index[r - 1] < 0) {
        const double *row0 = a + start + rowOffset(r - 1, b.ncols);
        const double *row1 = a + start + rowOffset(r, b.ncols);
        // Both old values are saved because each result needs both.
        const double y1 = x[r - 1];
        const double y2 = x[r];
        const double s1 = rowSum(row0, r - 1, r + 1);
        const double s2 = rowSum(row1, r, r + 1);
        x[r - 1] = row0[0] * y1 + row0[1] * y2 + s1;
        x[r] = row0[1] * y1 + row1[0] * y2 + s2;
        r -= 2;
      } else {
        const double *row = a + start + rowOffset(r, b.ncols);
        x[r] = row[0] * x[r] + rowSum(row, r, r + 1);
        r -= 1;
      }
    }
    x.scatter();
  }
}

}  // namespace ma27

namespace {

void printState(int64_t n, const double *rhs, int64_t level) {
  if (n <= 0) return;
  std::printf("RHS");
  const int64_t count = level == 1 ? std::min<int64_t>(n, 10) : n;
  for (int64_t i = 0; i < count; ++i) std::printf(" %e", rhs[i]);
  std::printf("\n");
}

}  // namespace

void MA27CD(const int64_t *N, const double *A, const int64_t *LA, const int64_t *IW,
            const int64_t *LIW, double *W, const int64_t *MAXFRT, double *RHS, int64_t *IW1,
            const int64_t *NSTEPS, const int64_t *ICNTL, int64_t *INFO) {
  const int64_t n = *N;
  const bool diagnostics = ICNTL[2] > 0 && ICNTL[1] > 0;
  INFO[0] = 0;
  // Only the magnitude counts here; zero blocks clear RHS without reading the factors.
  const int64_t blocks = IW[0] < 0 ? -IW[0] : IW[0];
  if (diagnostics) {
    std::printf("\n\nENTERING MA27CD WITH N=%lld LA=%lld LIW=%lld MAXFRT=%lld NSTEPS=%lld\n",
                static_cast<long long>(n), static_cast<long long>(*LA),
                static_cast<long long>(*LIW), static_cast<long long>(*MAXFRT),
                static_cast<long long>(*NSTEPS));
    if (blocks > 0) ma27::printFactorBlocks(IW, A, ICNTL[2] > 1 && blocks > 1, true);
    printState(n, RHS, ICNTL[2]);
  }
  if (blocks == 0) {
    std::fill(RHS, RHS + std::max<int64_t>(n, 0), 0.0);
  } else {
    const int64_t end = ma27::ma27ForwardSolve(blocks, A, IW, W, RHS, IW1, ICNTL);
    ma27::ma27BackSolve(blocks, A, end, IW, W, RHS, IW1, ICNTL);
  }
  if (diagnostics) {
    std::printf("\n\nLEAVING MA27CD WITH\n");
    printState(n, RHS, ICNTL[2]);
  }
}
