// The given-order path of the MA57 analysis: entry lists by the earlier
// variable of each entry, then symbolic elimination in that order.
#include "ldlt/ma57_ordering.h"

void ma57StructFromOrder(int64_t n, int64_t ne, int32_t *irn, int32_t *jcn, I64View pos,
                         I64View iw, I64View ipe, I64View count, I64View flag, int64_t *iwfr,
                         I64View info) {
  info(1) = 0;
  info(3) = 0;
  info(4) = 0;
  for (int64_t v = 1; v <= n; ++v) {
    count(v) = 0;
    flag(v) = 0;
  }
  auto owner = [&](int64_t i, int64_t j) { return pos(i) <= pos(j) ? i : j; };
  for (int64_t k = 0; k < ne; ++k) {
    int64_t i = irn[k], j = jcn[k];
    if (i < 1 || i > n || j < 1 || j > n) {
      irn[k] = jcn[k] = 0;
      ++info(3);
      info(1) = 1;
      continue;
    }
    ++count(owner(i, j));
  }
  // Lists with one word in front; ipe(v) first points one past the list.
  int64_t end = 1;
  for (int64_t v = 1; v <= n; ++v) {
    end += count(v) + 1;
    ipe(v) = end;
  }
  for (int64_t k = 0; k < ne; ++k) {
    int64_t i = irn[k], j = jcn[k];
    if (i == 0) continue;
    int64_t v = owner(i, j);
    iw(--ipe(v)) = v == i ? j : i;
  }
  // Rewrite from IW(1) without repeats, each list behind its length word.
  int64_t fill = 1;
  for (int64_t v = 1; v <= n; ++v) {
    int64_t start = ipe(v), stop = start + count(v);
    if (count(v) == 0) {
      ipe(v) = 0;
      continue;
    }
    int64_t head = fill++;
    for (int64_t p = start; p < stop; ++p) {
      int64_t w = iw(p);
      if (flag(w) == v) {
        if (v < w) ++info(4);
        continue;
      }
      flag(w) = v;
      iw(fill++) = w;
    }
    iw(head) = fill - head - 1;
    ipe(v) = head;
  }
  *iwfr = fill;
  if (info(4) > 0) info(1) += 2;
}

namespace {

// Moves every live list (length word first) to the front of IW.
int64_t compressLists(int64_t n, I64View ipe, I64View iw, int64_t iwfr) {
  for (int64_t j = 1; j <= n; ++j) {
    if (ipe(j) <= 0) continue;
    int64_t p = ipe(j);
    ipe(j) = iw(p);
    iw(p) = -j;
  }
  int64_t src = 1, dst = 1;
  while (src < iwfr) {
    int64_t j = -iw(src);
    if (j <= 0) {
      ++src;
      continue;
    }
    int64_t len = ipe(j);
    ipe(j) = dst;
    iw(dst++) = len;
    ++src;
    for (int64_t k = 0; k < len; ++k) iw(dst++) = iw(src++);
  }
  return dst;
}

}  // namespace

int64_t ma57TreeFromOrder(int64_t n, I64View ipe, I64View iw, int64_t liw, int64_t iwfr,
                          I64View pos, I64View work, I64View nv, I64View flag) {
  I64View inv = work;                  // variable at each position
  I64View child = work.from(n + 1);    // first element attached to a variable
  I64View sibling = work.from(2 * n + 1);
  I64View scratch = work.from(3 * n + 1);
  for (int64_t v = 1; v <= n; ++v) {
    inv(pos(v)) = v;
    child(v) = 0;
    flag(v) = 0;
  }
  int64_t compressions = 0;
  for (int64_t p = 1; p <= n; ++p) {
    int64_t v = inv(p);
    flag(v) = v;
    int64_t size = 0;
    auto gather = [&](int64_t head) {
      for (int64_t q = head + 1; q <= head + iw(head); ++q) {
        int64_t w = iw(q);
        if (flag(w) == v) continue;
        flag(w) = v;
        scratch(++size) = w;
      }
    };
    if (ipe(v) > 0) gather(ipe(v));
    for (int64_t e = child(v); e != 0; e = sibling(e)) {
      gather(ipe(e));
      ipe(e) = -v;
    }
    nv(v) = size + 1;
    if (size == 0) {
      ipe(v) = 0;
      continue;
    }
    ipe(v) = 0;  // its own list is consumed
    if (iwfr + size > liw) {
      iwfr = compressLists(n, ipe, iw, iwfr);
      ++compressions;
    }
    int64_t head = iwfr;
    iw(head) = size;
    int64_t earliest = 0;
    for (int64_t k = 1; k <= size; ++k) {
      int64_t w = scratch(k);
      iw(head + k) = w;
      if (earliest == 0 || pos(w) < pos(earliest)) earliest = w;
    }
    iwfr = head + size + 1;
    ipe(v) = head;
    sibling(v) = child(earliest);
    child(earliest) = v;
  }
  // Every element is absorbed by now except the roots.
  for (int64_t v = 1; v <= n; ++v)
    if (ipe(v) > 0) ipe(v) = 0;
  return compressions;
}
