/*
 * Supplies the default controls and the printing that the analyse and factorise entries share. The
 * printing helpers keep no state; the ignored-entry warning keeps its count in the caller's INFO.
 */
#include "ldlt/ma27_controls.h"

#include <cstdio>

int ma27Defaults(int64_t *icntl, double *cntl) {
  // The fourth value is the largest N the entries accept. The fifth is the amalgamation limit: a
  // step has at least one elimination, so a limit of 1 leaves just the exact-fit merge.
  static const int64_t kIcntl[kMa27Icntl] = {
      6,     6,     0,     2139062143, 1,  32639, 32639, 32639, 32639, 14,
      9,     8,     8,     9,          10, 32639, 32639, 32639, 32689, 24,
      11,    9,     8,     9,          10, 0,     0,     0,     0,     0};
  for (int i = 0; i < kMa27Icntl; ++i) icntl[i] = kIcntl[i];
  cntl[0] = 0.1;
  cntl[1] = 1.0;
  cntl[2] = 0.0;
  cntl[3] = 0.0;
  cntl[4] = 0.0;
  return 0;
}

namespace ma27 {

void printLongs(const int64_t *v, int64_t count) {
  for (int64_t i = 0; i < count; ++i) std::printf(" %lld", static_cast<long long>(v[i]));
  std::printf("\n");
}

// Walks iw and a in step, as a block's length follows from its header. The sign of iw[0] is
// dropped to get the block count.
void printFactorBlocks(const int64_t *iw, const double *a, bool all, bool compact) {
  int64_t nblocks = iw[0] < 0 ? -iw[0] : iw[0];
  if (!all && nblocks > 1) nblocks = 1;
  int64_t ipos = 1;
  int64_t apos = 0;
  for (int64_t b = 1; b <= nblocks; ++b) {
    int64_t ncols = iw[ipos];
    int64_t nrows = 1;
    // A negative column count means a single row and no row word: -3, 4, 5, 6 is one row over
    // columns 4, 5 and 6.
    if (ncols < 0) {
      ncols = -ncols;
      ipos += 1;
    } else {
      nrows = iw[ipos + 1];
      ipos += 2;
    }
    std::printf(compact ? "BLOCK PIVOT = %lld NROWS = %lld NCOLS = %lld"
                        : "BLOCK PIVOT = %lld NROWS = %lld NCOLS = %lld\n",
                static_cast<long long>(b), static_cast<long long>(nrows),
                static_cast<long long>(ncols));
    std::printf(compact ? "COLUMN INDICES =" : "COLUMN INDICES\n");
    printLongs(iw + ipos, ncols);
    std::printf("REAL ENTRIES .. EACH ROW STARTS ON A NEW LINE\n");
    for (int64_t r = 1; r <= nrows; ++r) {
      // Rows shrink by one value, so 2 rows over 3 columns take 3 + 2 values.
      for (int64_t c = r; c <= ncols; ++c) std::printf("%e ", a[apos++]);
      std::printf("\n");
    }
    ipos += ncols;
  }
}

void warnIgnoredEntry(int64_t *info, const int64_t *icntl, bool analyse, int64_t k,
                      int32_t row, int32_t col) {
  info[0] = 1;
  info[1] += 1;
  // Counting comes first, so INFO(2) is complete even when printing is off or has stopped.
  if (icntl[1] <= 0) return;
  if (info[1] == 1) {
    std::printf(analyse ? "*** WARNING MESSAGE FROM SUBROUTINE MA27AD  *** INFO(1) = %lld\n"
                        : "*** WARNING MESSAGE FROM SUBROUTINE MA27BD  *** INFO(1) = %lld",
                1LL);
  }
  if (info[1] > 10) return;
  if (analyse) {
    std::printf("%lldTH NON-ZERO (IN ROW %lld AND COLUMN %lld) IGNORED\n",
                static_cast<long long>(k), static_cast<long long>(row),
                static_cast<long long>(col));
  } else {
    std::printf("%lldTH NON-ZERO (IN ROW %d AND COLUMN %d) IGNORED\n",
                static_cast<long long>(k), row, col);
  }
}

}  // namespace ma27
