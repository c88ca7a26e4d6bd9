// Adjacency lists of a symmetric pattern for the minimum-degree orderings.
#include "ldlt/ma57_ordering.h"

namespace {

// Lists of both variables of every off-diagonal entry in range, then one pass
// that keeps each neighbour once. Returns the number of repeated neighbours
// w > v met in the list of v; out-of-range entries are counted in *outside.
int64_t buildLists(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn, I64View iw,
                   I64View ipe, I64View len, I64View flag, int64_t *iwfr, int64_t *outside) {
  *outside = 0;
  for (int64_t v = 1; v <= n; ++v) {
    len(v) = 0;
    flag(v) = 0;
  }
  for (int64_t k = 0; k < ne; ++k) {
    int64_t i = irn[k], j = jcn[k];
    if (i >= 1 && i <= n && j >= 1 && j <= n) {
      if (i != j) {
        ++len(i);
        ++len(j);
      }
    } else {
      ++*outside;
    }
  }
  int64_t end = 1;
  for (int64_t v = 1; v <= n; ++v) {
    end += len(v);
    ipe(v) = end;
  }
  for (int64_t k = 0; k < ne; ++k) {
    int64_t i = irn[k], j = jcn[k];
    if (i < 1 || i > n || j < 1 || j > n || i == j) continue;
    iw(--ipe(i)) = j;
    iw(--ipe(j)) = i;
  }
  int64_t repeats = 0;
  int64_t fill = 1;
  for (int64_t v = 1; v <= n; ++v) {
    int64_t start = ipe(v), stop = ipe(v) + len(v);
    ipe(v) = fill;
    for (int64_t p = start; p < stop; ++p) {
      int64_t w = iw(p);
      if (flag(w) == v) {
        if (v < w) ++repeats;
        continue;
      }
      flag(w) = v;
      iw(fill++) = w;
    }
    len(v) = fill - ipe(v);
  }
  *iwfr = fill;
  return repeats;
}

}  // namespace

void ma57BuildAdjacency(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn,
                        I64View iw, I64View ipe, I64View len, I64View flag, int64_t *iwfr,
                        I64View info) {
  int64_t outside = 0;
  info(1) = 0;
  info(3) = 0;
  info(4) = buildLists(n, ne, irn, jcn, iw, ipe, len, flag, iwfr, &outside);
  info(3) = outside;
  if (outside > 0) info(1) = 1;
  if (info(4) > 0) info(1) += 2;
}
