// Addressing helpers of the dense factorisations: element (i, j), 0-based,
// of a column-major matrix with leading dimension ld.
#pragma once

#include <cstdint>

template <typename T>
inline T *elem(T *a, int ld, int i, int j) {
  return a + i + int64_t(j) * ld;
}

inline int imax(int a, int b) { return a > b ? a : b; }
inline int imin(int a, int b) { return a < b ? a : b; }

// Block size, crossover and workspace of the blocked QR and Q-forming codes
// for k reflectors on cols columns: block 32 while the workspace allows
// (cols * 32), crossover 128 to the unblocked code.
constexpr int QR_BLOCK = 32;
constexpr int QR_CROSSOVER = 128;
struct QrBlockPlan {
  int nb, nx, iws;
};
inline QrBlockPlan planQrBlocks(int k, int cols, int lwork) {
  QrBlockPlan p{QR_BLOCK, 0, cols};
  if (p.nb < k) {
    p.nx = QR_CROSSOVER;
    if (p.nx < k) {
      p.iws = cols * p.nb;
      if (lwork < p.iws) p.nb = lwork / cols;
    }
  }
  return p;
}
