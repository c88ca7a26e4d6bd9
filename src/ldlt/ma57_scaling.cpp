// Symmetric scaling of the MA57 factorisation from a maximum-product
// weighted matching, computed in the free part of FACT and IFACT.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ldlt/ma57_factor.h"

using I64 = OneBased<int64_t>;
using F64 = OneBased<double>;

namespace {

constexpr double BIG_COST = DBL_MAX / 8;

// Column-compressed full symmetric matrix with costs, in position numbering.
struct Pattern {
  int64_t n = 0, nz = 0;
  I64 colptr, row;  // colptr(1..n+1)
  F64 val;          // magnitudes, then costs
};

// Removes an arbitrary entry from the heap of rows (positions in where).
void ma57HeapDelete(int64_t pos, int64_t *qlen, I64 heap, I64 where, F64 dist) {
  int64_t len = *qlen;
  int64_t last = heap(len);
  where(heap(pos)) = 0;
  *qlen = --len;
  if (pos > len) return;
  double dl = dist(last);
  // Sift up.
  while (pos > 1) {
    int64_t parent = pos / 2;
    if (dist(heap(parent)) <= dl) break;
    heap(pos) = heap(parent);
    where(heap(pos)) = pos;
    pos = parent;
  }
  // Sift down.
  for (;;) {
    int64_t child = 2 * pos;
    if (child > len) break;
    if (child < len && dist(heap(child + 1)) < dist(heap(child))) ++child;
    if (dl <= dist(heap(child))) break;
    heap(pos) = heap(child);
    where(heap(pos)) = pos;
    pos = child;
  }
  heap(pos) = last;
  where(last) = pos;
}

void heapPush(int64_t i, int64_t *qlen, I64 heap, I64 where, F64 dist) {
  int64_t pos = where(i) != 0 ? where(i) : ++*qlen;
  double di = dist(i);
  while (pos > 1) {
    int64_t parent = pos / 2;
    if (dist(heap(parent)) <= di) break;
    heap(pos) = heap(parent);
    where(heap(pos)) = pos;
    pos = parent;
  }
  heap(pos) = i;
  where(i) = pos;
}

// Mirrors the upper triangle (entries (p, q), q >= p, stored by rows p) to
// the full column-compressed pattern in place. count is a work vector.
void ma57ExpandSymmetric(int64_t n, I64 ptr, I64 idx, F64 val, I64 count) {
  for (int64_t j = 1; j <= n; ++j) count(j) = 0;
  for (int64_t p = 1; p <= n; ++p)
    for (int64_t k = ptr(p); k < ptr(p + 1); ++k)
      if (idx(k) != p) ++count(idx(k));
  // Column p holds its own entries (the row p of the triangle) plus the
  // mirrored ones; move the own block to the end of the new range.
  int64_t total = ptr(n + 1) - 1;
  for (int64_t j = 1; j <= n; ++j) total += count(j);
  int64_t end = total + 1;
  for (int64_t p = n; p >= 1; --p) {
    int64_t own = ptr(p + 1) - ptr(p);
    int64_t newEnd = end, newStart = end - own - count(p);
    for (int64_t k = ptr(p + 1) - 1; k >= ptr(p); --k) {
      --newEnd;
      idx(newEnd) = idx(k);
      val(newEnd) = val(k);
    }
    ptr(p + 1) = end;
    count(p) = newEnd;  // next free place (from the back) for mirrored entries
    end = newStart;
  }
  ptr(1) = 1;
  for (int64_t p = n; p >= 1; --p) {
    for (int64_t k = count(p); k < ptr(p + 1); ++k) {
      int64_t q = idx(k);
      if (q == p) continue;
      int64_t dst = --count(q);
      idx(dst) = p;
      val(dst) = val(k);
    }
  }
  for (int64_t p = 1; p <= n; ++p) ptr(p) = count(p);
}

// The matching on pattern pt with costs in pt.val; returns the number
// matched. iperm: row -> column (unmatched pairs negated at the end).
int64_t ma57WeightedMatching(const Pattern &pt, I64 iperm, I64 jperm, I64 pr, I64 out,
                             I64 heap, I64 where, F64 u, F64 d, F64 dist) {
  const int64_t n = pt.n;
  auto c = [&](int64_t k) { return pt.val(k); };
  for (int64_t i = 1; i <= n; ++i) {
    iperm(i) = 0;
    jperm(i) = 0;
    u(i) = DBL_MAX;
    d(i) = 0;
    out(i) = pt.colptr(i);
    where(i) = 0;
    dist(i) = DBL_MAX;
  }
  // Row minima; heap(i) holds the remembered column.
  for (int64_t i = 1; i <= n; ++i) heap(i) = 0;
  for (int64_t j = 1; j <= n; ++j)
    for (int64_t k = pt.colptr(j); k < pt.colptr(j + 1); ++k) {
      int64_t i = pt.row(k);
      if (c(k) <= u(i)) {
        u(i) = c(k);
        heap(i) = j;
      }
    }
  int64_t num = 0;
  for (int64_t i = 1; i <= n; ++i) {
    int64_t j = heap(i);
    if (j == 0 || jperm(j) != 0) continue;
    if (pt.colptr(j + 1) - pt.colptr(j) <= n / 10 || n <= 50) {
      iperm(i) = j;
      jperm(j) = i;
      ++num;
    }
  }
  for (int64_t i = 1; i <= n; ++i) heap(i) = 0;
  // Length-two improvement.
  if (num < n) {
    for (int64_t j = 1; j <= n; ++j) {
      if (jperm(j) != 0 || pt.colptr(j) == pt.colptr(j + 1)) continue;
      int64_t kmin = 0;
      double dmin = DBL_MAX;
      for (int64_t k = pt.colptr(j); k < pt.colptr(j + 1); ++k) {
        int64_t i = pt.row(k);
        double dk = c(k) - u(i);
        if (kmin == 0 || dk < dmin || (dk == dmin && dk == DBL_MAX) ||
            (dk == dmin && iperm(i) == 0 && iperm(pt.row(kmin)) != 0)) {
          dmin = dk;
          kmin = k;
        }
      }
      d(j) = dmin;
      int64_t i0 = pt.row(kmin);
      if (iperm(i0) == 0) {
        iperm(i0) = j;
        jperm(j) = i0;
        ++num;
        continue;
      }
      for (int64_t k = kmin; k < pt.colptr(j + 1); ++k) {
        int64_t i = pt.row(k);
        if (c(k) - u(i) > dmin) continue;
        int64_t jj = iperm(i);
        if (jj <= 0) continue;
        int64_t found = 0;
        for (int64_t kk = out(jj); kk < pt.colptr(jj + 1); ++kk) {
          int64_t i2 = pt.row(kk);
          if (iperm(i2) == 0 && c(kk) - u(i2) <= d(jj)) {
            found = i2;
            out(jj) = kk + 1;
            break;
          }
        }
        if (found == 0) {
          out(jj) = pt.colptr(jj + 1);
          continue;
        }
        jperm(jj) = found;
        iperm(found) = jj;
        jperm(j) = i;
        iperm(i) = j;
        ++num;
        break;
      }
    }
  }
  // Shortest augmenting paths.
  if (num < n) {
    for (int64_t j0 = 1; j0 <= n; ++j0) {
      if (jperm(j0) != 0 || pt.colptr(j0) == pt.colptr(j0 + 1)) continue;
      double lsp = DBL_MAX;
      int64_t isp = 0, jsp = 0, qlen = 0, nfinal = 0;
      I64 finals = out;  // rows made final, in order
      I64 touched = pr;  // previous column on the path, per column
      auto relax = [&](int64_t i, double dnew, int64_t from) {
        if (dnew >= lsp) return;
        if (iperm(i) == 0) {
          lsp = dnew;
          isp = i;
          jsp = from;
        } else if (dnew < dist(i)) {
          dist(i) = dnew;
          touched(iperm(i)) = from;
          heapPush(i, &qlen, heap, where, dist);
        }
      };
      for (int64_t k = pt.colptr(j0); k < pt.colptr(j0 + 1); ++k) {
        int64_t i = pt.row(k);
        relax(i, c(k) - u(i), j0);
      }
      while (qlen > 0) {
        int64_t i = heap(1);
        double dq = dist(i);
        if (dq >= lsp) break;
        ma57HeapDelete(1, &qlen, heap, where, dist);
        where(i) = -1;  // final
        finals(++nfinal) = i;
        int64_t jj = iperm(i);
        double cij = 0;
        for (int64_t k = pt.colptr(jj); k < pt.colptr(jj + 1); ++k)
          if (pt.row(k) == i) cij = c(k);
        double shift = dq - cij + u(i);
        for (int64_t k = pt.colptr(jj); k < pt.colptr(jj + 1); ++k) {
          int64_t i2 = pt.row(k);
          if (where(i2) == -1) continue;
          relax(i2, shift + c(k) - u(i2), jj);
        }
      }
      if (isp != 0) {
        int64_t i = isp, j = jsp;
        for (;;) {
          int64_t previous = jperm(j);
          jperm(j) = i;
          iperm(i) = j;
          if (j == j0) break;
          i = previous;
          j = touched(j);
        }
        ++num;
        for (int64_t k = 1; k <= nfinal; ++k) {
          int64_t r = finals(k);
          u(r) = u(r) + dist(r) - lsp;
        }
      }
      // Reset every row reached.
      for (int64_t k = 1; k <= nfinal; ++k) {
        dist(finals(k)) = DBL_MAX;
        where(finals(k)) = 0;
      }
      for (int64_t k = 1; k <= qlen; ++k) {
        dist(heap(k)) = DBL_MAX;
        where(heap(k)) = 0;
      }
      for (int64_t k = pt.colptr(j0); k < pt.colptr(j0 + 1); ++k) dist(pt.row(k)) = DBL_MAX;
      if (num == n) break;
    }
  }
  // Duals.
  for (int64_t j = 1; j <= n; ++j) {
    int64_t i = jperm(j);
    d(j) = 0;
    if (i == 0) continue;
    for (int64_t k = pt.colptr(j); k < pt.colptr(j + 1); ++k)
      if (pt.row(k) == i) d(j) = c(k) - u(i);
  }
  for (int64_t i = 1; i <= n; ++i)
    if (iperm(i) == 0) u(i) = 0;
  if (num < n) {
    int64_t j = 1;
    for (int64_t i = 1; i <= n; ++i) {
      if (iperm(i) != 0) continue;
      while (jperm(j) != 0) ++j;
      iperm(i) = -j;
      jperm(j) = -1;
    }
  }
  return num;
}

struct Workspace {
  int64_t n, expne;
  F64 slotVal;  // the expanded structure's values
  I64 slotCol;  // and column variables
  I64 lrow, perm, keep;
  I64 ptr, marker, idx, w1, w2, w3, w4;  // IFACT work
  F64 val, u, d, dist;                   // FACT work
  F64 scale;                             // N values, also the column maxima
};

// Steps 1 to 4 on the positions with perm(p) > 0, numbered by KEEP(variable)
// (0 for a position left out); returns the number matched.
int64_t matchKept(Workspace &ws, int64_t m) {
  const int64_t n = ws.n;
  for (int64_t q = 1; q <= m; ++q) ws.marker(q) = 0;
  int64_t fill = 1, rowNew = 0, slot = 1;
  for (int64_t p = 1; p <= n; ++p) {
    bool keepRow = ws.perm(p) > 0;
    int64_t rowStart = fill;
    if (keepRow) ws.ptr(++rowNew) = fill;
    for (int64_t k = 0; k < ws.lrow(p); ++k, ++slot) {
      if (!keepRow) continue;
      int64_t qn = ws.keep(ws.slotCol(slot));
      if (qn == 0) continue;
      double v = ws.slotVal(slot);
      int64_t at = ws.marker(qn);
      if (at >= rowStart && at > 0) {
        ws.val(at) += v;
      } else if (v != 0.0) {
        ws.idx(fill) = qn;
        ws.val(fill) = v;
        ws.marker(qn) = fill++;
      }
    }
  }
  ws.ptr(m + 1) = fill;
  ma57ExpandSymmetric(m, ws.ptr, ws.idx, ws.val, ws.keep);
  Pattern pt;
  pt.n = m;
  pt.colptr = ws.ptr;
  pt.row = ws.idx;
  pt.val = ws.val;
  pt.nz = ws.ptr(m + 1) - 1;
  for (int64_t j = 1; j <= m; ++j) {
    double cmax = 0;
    for (int64_t k = pt.colptr(j); k < pt.colptr(j + 1); ++k) {
      pt.val(k) = std::fabs(pt.val(k));
      cmax = std::max(cmax, pt.val(k));
    }
    double lc = cmax > 0 ? std::log(cmax) : 0.0;
    ws.scale(j) = lc;
    for (int64_t k = pt.colptr(j); k < pt.colptr(j + 1); ++k)
      pt.val(k) = pt.val(k) > 0 ? lc - std::log(pt.val(k)) : BIG_COST;
  }
  return ma57WeightedMatching(pt, ws.keep, ws.marker, ws.w1, ws.w2, ws.w3, ws.w4, ws.u, ws.d,
                              ws.dist);
}

// s = sqrt(exp(u_k + d_k - log cmax_k)) for the k-th kept position.
void matchedFactors(Workspace &ws, int64_t m) {
  for (int64_t k = 1; k <= m; ++k) ws.dist(k) = ws.scale(k);
  int64_t k = 0;
  for (int64_t p = 1; p <= ws.n; ++p) {
    if (ws.perm(p) <= 0) continue;
    ++k;
    ws.scale(ws.perm(p)) = std::sqrt(std::exp(ws.u(k) + ws.d(k) - ws.dist(k)));
  }
}

}  // namespace

void ma57ComputeScaling(int64_t n, int64_t expne, OneBased<double> fact, int64_t la,
                        OneBased<int64_t> ifact, int64_t lifact, OneBased<int64_t> lrow,
                        OneBased<int64_t> perm, OneBased<int64_t> pos, OneBased<double> scale) {
  Workspace ws;
  ws.n = n;
  ws.expne = expne;
  ws.slotVal = fact.from(la - expne + 1);
  ws.slotCol = ifact.from(lifact - expne + 1);
  ws.lrow = lrow;
  ws.perm = perm;
  ws.keep = pos;
  ws.ptr = ifact;
  ws.marker = ifact.from(n + 2);
  ws.idx = ifact.from(2 * n + 2);
  ws.w1 = ifact.from(n + 2 + 2 * expne);
  ws.w2 = ws.w1.from(n + 1);
  ws.w3 = ws.w2.from(n + 1);
  ws.w4 = ws.w3.from(n + 1);
  ws.val = fact;
  ws.u = fact.from(2 * expne + 1);
  ws.d = ws.u.from(n + 1);
  ws.dist = ws.d.from(n + 1);
  ws.scale = scale;
  // KEEP(v) holds the position of v: the numbering of the full matrix.
  int64_t matched = matchKept(ws, n);
  if (matched == n) {
    matchedFactors(ws, n);
    return;
  }
  // Structurally singular: positions whose rows are unmatched are marked by
  // a negated PERM and left out of a second matching.
  for (int64_t p = 1; p <= n; ++p)
    if (ws.keep(p) <= 0) perm(p) = -perm(p);
  int64_t m = 0;
  for (int64_t p = 1; p <= n; ++p) pos(std::llabs(perm(p))) = perm(p) > 0 ? ++m : 0;
  matchKept(ws, m);
  matchedFactors(ws, m);
  for (int64_t p = 1; p <= n; ++p) {
    pos(std::llabs(perm(p))) = perm(p) > 0 ? 1 : 0;  // matched flag per variable
    if (perm(p) < 0) scale(-perm(p)) = 0.0;
  }
  int64_t slot = 1;
  for (int64_t p = 1; p <= n; ++p) {
    int64_t r = std::llabs(perm(p));
    for (int64_t k = 0; k < lrow(p); ++k, ++slot) {
      int64_t w = ws.slotCol(slot);
      if (w == r) continue;
      double a = std::fabs(ws.slotVal(slot));
      if (!pos(r))
        scale(r) = std::max(scale(r), a * scale(w));
      else if (!pos(w))
        scale(w) = std::max(scale(w), a * scale(r));
    }
  }
  for (int64_t p = 1; p <= n; ++p) {
    if (perm(p) > 0) continue;
    perm(p) = -perm(p);
    double s = scale(perm(p));
    scale(perm(p)) = s == 0.0 ? 1.0 : 1.0 / s;
  }
}
