#include "ldlt/ma27_ordering.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace ma27 {

void ListStore::compress() {
  // Mark the head of every live list with its owner; the length is kept in ptr
  // meanwhile. Dead words are never negative, so the marks are unambiguous.
  for (int64_t v = 1; v <= n; ++v) {
    if (ptr[v] > 0) {
      const int64_t head = ptr[v] - 1;
      ptr[v] = iw[head];
      iw[head] = -v;
    }
  }
  int64_t w = 0;
  int64_t r = 0;
  while (r < next) {
    if (iw[r] >= 0) {
      ++r;
      continue;
    }
    const int64_t v = -iw[r];
    const int64_t len = ptr[v];
    ptr[v] = w + 1;
    iw[w] = len;
    for (int64_t t = 1; t <= len; ++t) iw[w + t] = iw[r + t];
    w += len + 1;
    r += len + 1;
  }
  next = w;
  ++compressions;
}

int64_t ListStore::reserve(int64_t len) {
  if (next + len + 1 > capacity) compress();
  // The length checks of the analyse entry leave room for every list after a
  // compression; a failure here would be an internal fault.
  if (next + len + 1 > capacity) return -1;
  const int64_t pos = next;
  next += len + 1;
  return pos;
}

namespace {

bool inRange(int64_t n, int32_t i, int32_t j) { return i >= 1 && i <= n && j >= 1 && j <= n; }

// Lays out one list per variable with count(v) entry slots (no list for a
// zero count) and sets fill(v) to the 0-based position of its first slot.
void layoutLists(ListStore &store, Vec1<int64_t> count, Vec1<int64_t> fill) {
  int64_t pos = 0;
  for (int64_t v = 1; v <= store.n; ++v) {
    if (count[v] == 0) {
      store.ptr[v] = 0;
      continue;
    }
    store.ptr[v] = pos + 1;
    store.iw[pos] = count[v];
    fill[v] = pos + 1;
    pos += count[v] + 1;
  }
  store.next = pos;
}

// Removes repeated entries from every list (lists stay in their order and
// move towards the front when anything was removed).
void removeRepeats(ListStore &store, Vec1<int64_t> flag) {
  const int64_t n = store.n;
  for (int64_t v = 1; v <= n; ++v) flag[v] = 0;
  bool blanked = false;
  for (int64_t v = 1; v <= n; ++v) {
    if (store.ptr[v] <= 0) continue;
    int64_t *e = store.entries(v);
    for (int64_t t = 0; t < store.length(v); ++t) {
      if (flag[e[t]] == v) {
        e[t] = 0;
        blanked = true;
      } else {
        flag[e[t]] = v;
      }
    }
  }
  if (!blanked) return;
  int64_t w = 0;
  for (int64_t v = 1; v <= n; ++v) {
    if (store.ptr[v] <= 0) continue;
    const int64_t head = store.ptr[v] - 1;
    const int64_t len = store.iw[head];
    const int64_t start = w;
    ++w;
    for (int64_t t = 1; t <= len; ++t) {
      if (store.iw[head + t] != 0) store.iw[w++] = store.iw[head + t];
    }
    store.iw[start] = w - start - 1;
    store.ptr[v] = start + 1;
  }
  store.next = w;
}

// Calls use(i, j) for each off-diagonal entry in range and warns about the
// entries out of range; diagonal entries are skipped.
template <typename Use>
void forEachOffDiagonal(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                        const int64_t *icntl, int64_t *info, bool warn, Use use) {
  for (int64_t k = 0; k < nz; ++k) {
    const int32_t i = irn[k];
    const int32_t j = icn[k];
    if (!inRange(n, i, j)) {
      if (warn) warnIgnoredEntry(info, icntl, true, k + 1, i, j);
    } else if (i != j) {
      use(i, j);
    }
  }
}

}  // namespace

void ma27BuildAdjacency(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                        ListStore &store, Vec1<int64_t> count, Vec1<int64_t> fill,
                        Vec1<int64_t> flag, const int64_t *icntl, int64_t *info) {
  for (int64_t v = 1; v <= n; ++v) count[v] = 0;
  forEachOffDiagonal(n, nz, irn, icn, icntl, info, true, [&](int32_t i, int32_t j) {
    ++count[i];
    ++count[j];
  });
  layoutLists(store, count, fill);
  forEachOffDiagonal(n, nz, irn, icn, icntl, info, false, [&](int32_t i, int32_t j) {
    store.iw[fill[i]++] = j;
    store.iw[fill[j]++] = i;
  });
  removeRepeats(store, flag);
}

void ma27StructFromOrder(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                         ListStore &store, Vec1<int64_t> pos, Vec1<int64_t> count,
                         Vec1<int64_t> fill, Vec1<int64_t> flag, const int64_t *icntl,
                         int64_t *info) {
  for (int64_t v = 1; v <= n; ++v) count[v] = 0;
  forEachOffDiagonal(n, nz, irn, icn, icntl, info, true,
                     [&](int32_t i, int32_t j) { ++count[pos[i] < pos[j] ? i : j]; });
  int64_t longest = 0;
  for (int64_t v = 1; v <= n; ++v) longest = std::max(longest, count[v]);
  layoutLists(store, count, fill);
  forEachOffDiagonal(n, nz, irn, icn, icntl, info, false, [&](int32_t i, int32_t j) {
    if (pos[i] < pos[j]) {
      store.iw[fill[i]++] = j;
    } else {
      store.iw[fill[j]++] = i;
    }
  });
  if (longest >= icntl[3]) removeRepeats(store, flag);
}

void ma27RankOrder(int64_t n, Vec1<int64_t> pos, Vec1<int64_t> inv, Vec1<int64_t> count) {
  for (int64_t k = 1; k <= n; ++k) count[k] = 0;
  for (int64_t v = 1; v <= n; ++v) {
    pos[v] = std::min(std::max(pos[v], int64_t{1}), n);
    ++count[pos[v]];
  }
  int64_t start = 1;
  for (int64_t k = 1; k <= n; ++k) {
    const int64_t c = count[k];
    count[k] = start;
    start += c;
  }
  for (int64_t v = 1; v <= n; ++v) {
    const int64_t p = count[pos[v]]++;
    pos[v] = p;
    inv[p] = v;
  }
}

void ma27TreeFromOrder(ListStore &store, Vec1<int64_t> size, Vec1<int64_t> pos,
                       Vec1<int64_t> inv, Vec1<int64_t> flag, Vec1<int64_t> attached,
                       Vec1<int64_t> chain) {
  const int64_t n = store.n;
  Vec1<int64_t> &link = store.ptr;
  for (int64_t v = 1; v <= n; ++v) {
    flag[v] = 0;
    attached[v] = 0;
    size[v] = 0;
  }
  for (int64_t k = 1; k <= n; ++k) {
    const int64_t p = inv[k];
    int64_t first = 0;
    int64_t count = 0;
    auto add = [&](int64_t x) {
      if (x == p || flag[x] == p) return;
      flag[x] = p;
      chain[x] = first;
      first = x;
      ++count;
    };
    if (link[p] > 0) {
      const int64_t *e = store.entries(p);
      for (int64_t t = 0; t < store.length(p); ++t) add(e[t]);
    }
    // Elements attached to p: chain(e) links them for eliminated e, while
    // chain(x) of uneliminated x collects the new element.
    for (int64_t e = attached[p]; e != 0;) {
      const int64_t len = store.length(e);
      const int64_t *ent = store.entries(e);
      for (int64_t t = 0; t < len; ++t) add(ent[t]);
      const int64_t nextElement = chain[e];
      link[e] = -p;
      size[e] = len + 1;
      e = nextElement;
    }
    link[p] = 0;
    if (count == 0) {
      size[p] = 1;
      continue;
    }
    const int64_t head = store.reserve(count);
    if (head < 0) continue;
    store.iw[head] = count;
    int64_t t = head + 1;
    int64_t earliest = first;
    for (int64_t x = first; x != 0; x = chain[x]) {
      store.iw[t++] = x;
      if (pos[x] < pos[earliest]) earliest = x;
    }
    link[p] = head + 1;
    chain[p] = attached[earliest];
    attached[earliest] = p;
  }
}

namespace {

constexpr int64_t kDense = -1;  // degree mark of a variable of the dense set
constexpr double kMa27RoundUp = 0.49;  // added before the dense threshold is truncated
constexpr int64_t kMinTagStart = 4;

struct MinDegree {
  ListStore &st;
  Vec1<int64_t> nv;
  Vec1<int64_t> flag, next, prev, head, deg;
  int64_t n;
  int64_t ceiling;
  int64_t counter;
  DenseRounding rounding;
  int64_t dense = 0;  // principal of the dense set
  int64_t eliminated = 0;
  int64_t denseCount = 0;
  int64_t minDegree = 0;

  // Flags: > 0 variable (tag or ceiling), <= -2 live element, -1 absorbed.
  int64_t newTag() {
    if (counter <= 2) {
      for (int64_t v = 1; v <= n; ++v) {
        if (flag[v] > 0) {
          flag[v] = ceiling;
        } else if (flag[v] < -1) {
          flag[v] = -ceiling;
        }
      }
      counter = ceiling;
    }
    return --counter;
  }
  bool isElement(int64_t x) const { return flag[x] < 0; }
  int64_t rep(int64_t x) const { return deg[x] == kDense && dense != 0 ? dense : x; }

  void insert(int64_t v, int64_t d) {
    deg[v] = d;
    prev[v] = 0;
    next[v] = head[d];
    if (head[d] != 0) prev[head[d]] = v;
    head[d] = v;
    minDegree = std::min(minDegree, d);
  }
  void remove(int64_t v) {
    if (prev[v] != 0) {
      next[prev[v]] = next[v];
    } else {
      head[deg[v]] = next[v];
    }
    if (next[v] != 0) prev[next[v]] = prev[v];
  }
  // Puts v in u's place in u's degree list.
  void replace(int64_t u, int64_t v) {
    prev[v] = prev[u];
    next[v] = next[u];
    if (prev[u] != 0) {
      next[prev[u]] = v;
    } else {
      head[deg[u]] = v;
    }
    if (next[u] != 0) prev[next[u]] = v;
  }

  // True when every variable of element e has the given tag.
  bool elementTagged(int64_t e, int64_t tag) const {
    const int64_t *ent = st.entries(e);
    for (int64_t t = 0; t < st.length(e); ++t) {
      const int64_t y = rep(ent[t]);
      if (nv[y] != 0 && flag[y] != tag) return false;
    }
    return true;
  }

  int64_t denseThreshold(double share) const {
    if (rounding == DenseRounding::NearestInt32) {
      const double r = std::nearbyint(share);
      if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
      return r <= static_cast<double>(INT32_MIN) ? INT32_MIN : static_cast<int32_t>(r);
    }
    const double limit = share + kMa27RoundUp;
    return limit >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(std::floor(std::max(limit, -1.0)));
  }

  void run(double denseRatio);
  int64_t buildElement(int64_t p, int64_t &elementSize);
  void updateVariable(int64_t v, int64_t p, int64_t elementSize, int64_t threshold);
  void cleanElement(int64_t p);
  void finish();
};

void MinDegree::run(double denseRatio) {
  for (int64_t d = 1; d <= n; ++d) head[d] = 0;
  minDegree = n + 1;
  for (int64_t v = 1; v <= n; ++v) {
    nv[v] = 1;
    flag[v] = ceiling;
    deg[v] = 0;
  }
  for (int64_t v = 1; v <= n; ++v) {
    if (st.ptr[v] == 0) {
      ++eliminated;  // no neighbours: a root of its own
    } else {
      insert(v, st.length(v));
    }
  }
  while (eliminated + denseCount + 1 < n) {
    int64_t d = minDegree;
    while (d <= n && head[d] == 0) ++d;
    if (d > n) break;
    minDegree = d;
    const int64_t p = head[d];
    remove(p);
    eliminated += nv[p];
    int64_t elementSize = 0;
    const int64_t count = buildElement(p, elementSize);
    nv[p] += elementSize;
    if (count == 0) continue;
    const int64_t threshold = denseThreshold(static_cast<double>(n - eliminated) * denseRatio);
    const int64_t *ent = st.entries(p);
    for (int64_t t = 0; t < count; ++t) {
      const int64_t v = ent[t];
      if (v == dense || nv[v] == 0) continue;
      updateVariable(v, p, elementSize, threshold);
    }
    cleanElement(p);
  }
  finish();
}

// Forms the element of pivot p from its variables and adjacent elements (which
// it absorbs), writes it to the store and returns its length.
int64_t MinDegree::buildElement(int64_t p, int64_t &elementSize) {
  const int64_t tag = newTag();
  int64_t first = 0;
  int64_t count = 0;
  auto add = [&](int64_t x) {
    const int64_t y = rep(x);
    if (y == p || nv[y] == 0 || flag[y] == tag) return;
    flag[y] = tag;
    if (deg[y] != kDense) remove(y);
    next[y] = first;  // variables out of the degree lists chain the element
    first = y;
    ++count;
    elementSize += nv[y];
  };
  if (st.ptr[p] > 0) {
    const int64_t *ent = st.entries(p);
    for (int64_t t = 0; t < st.length(p); ++t) {
      const int64_t x = ent[t];
      if (!isElement(x)) {
        add(x);
        continue;
      }
      if (flag[x] == -1) continue;
      const int64_t *xe = st.entries(x);
      for (int64_t u = 0; u < st.length(x); ++u) add(xe[u]);
      st.ptr[x] = -p;
      flag[x] = -1;
    }
  }
  st.ptr[p] = 0;
  flag[p] = -ceiling;
  if (count == 0) return 0;
  const int64_t headPos = st.reserve(count);
  if (headPos < 0) return 0;
  st.iw[headPos] = count;
  int64_t w = headPos + 1;
  for (int64_t y = first; y != 0; y = next[y]) st.iw[w++] = y;
  st.ptr[p] = headPos + 1;
  return count;
}

// Degree update of one variable of the new element p, then the dense test or
// the search for an indistinguishable variable.
void MinDegree::updateVariable(int64_t v, int64_t p, int64_t elementSize, int64_t threshold) {
  const int64_t tag = newTag();
  flag[p] = -tag;
  const int64_t *pe = st.entries(p);
  for (int64_t t = 0; t < st.length(p); ++t) flag[pe[t]] = tag;

  // Drop what the new element covers: p itself, absorbed elements, elements
  // inside the new element, neighbours in the new element, stale entries.
  int64_t *ent = st.entries(v);
  const int64_t len = st.length(v);
  int64_t kept = 0;
  for (int64_t t = 0; t < len; ++t) {
    const int64_t x = ent[t];
    if (isElement(x)) {
      if (x == p || flag[x] == -1) continue;
      if (elementTagged(x, tag)) {
        st.ptr[x] = -p;
        flag[x] = -1;
        continue;
      }
      ent[kept++] = x;
    } else {
      const int64_t y = rep(x);
      if (nv[y] == 0 || flag[y] == tag) continue;
      ent[kept++] = y;
    }
  }
  // v belongs to the element through p or an absorbed element, so at least
  // one entry was dropped and p fits first.
  if (kept >= len) kept = len - 1;
  if (kept > 0) ent[kept] = ent[0];
  ent[0] = p;
  st.iw[st.ptr[v] - 1] = kept + 1;

  int64_t degree = elementSize;
  for (int64_t t = 1; t <= kept; ++t) {
    const int64_t x = ent[t];
    if (isElement(x)) {
      flag[x] = -tag;
      const int64_t *xe = st.entries(x);
      for (int64_t u = 0; u < st.length(x); ++u) {
        const int64_t y = rep(xe[u]);
        if (nv[y] != 0 && flag[y] != tag) {
          flag[y] = tag;
          degree += nv[y];
        }
      }
    } else if (flag[x] != tag) {
      flag[x] = tag;
      degree += nv[x];
    }
  }

  if (degree >= threshold) {
    denseCount += nv[v];
    if (dense == 0) {
      dense = v;
      st.ptr[v] = 0;
    } else {
      st.ptr[v] = -dense;
      nv[dense] += nv[v];
      nv[v] = 0;
    }
    deg[v] = kDense;
    return;
  }

  for (int64_t u = head[degree]; u != 0; u = next[u]) {
    const int64_t uhead = st.ptr[u] - 1;
    const int64_t ulen = st.iw[uhead];
    if (ulen == 0 || st.iw[uhead + 1] != p) break;
    bool same = true;
    for (int64_t t = 1; t < ulen && same; ++t) {
      const int64_t x = st.iw[uhead + 1 + t];
      if (isElement(x)) {
        same = flag[x] == -1 || flag[x] == -tag;
      } else {
        const int64_t y = rep(x);
        same = nv[y] == 0 || flag[y] == tag;
      }
    }
    if (!same) continue;
    deg[v] = degree;
    replace(u, v);
    st.ptr[u] = -v;
    nv[v] += nv[u];
    nv[u] = 0;
    deg[u] = 0;
    return;
  }
  insert(v, degree);
}

// Keeps only variables of non-zero size in the element of p; members that
// joined the dense set are represented by its principal.
void MinDegree::cleanElement(int64_t p) {
  if (st.ptr[p] <= 0) return;
  int64_t *ent = st.entries(p);
  const int64_t len = st.length(p);
  int64_t kept = 0;
  bool hasDense = false;
  bool needDense = false;
  for (int64_t t = 0; t < len; ++t) {
    const int64_t y = ent[t];
    if (nv[y] != 0) {
      ent[kept++] = y;
      hasDense = hasDense || y == dense;
    } else if (deg[y] == kDense) {
      needDense = true;
    }
  }
  if (needDense && !hasDense && dense != 0) ent[kept++] = dense;
  st.iw[st.ptr[p] - 1] = kept;
}

// Merges the variables left in the degree lists with the dense set into one
// root and hangs every remaining non-empty element under it.
void MinDegree::finish() {
  int64_t root = dense;
  if (root == 0) {
    for (int64_t d = 1; d <= n; ++d) {
      for (int64_t u = head[d]; u != 0; u = next[u]) {
        if (root == 0 || u < root) root = u;
      }
    }
  }
  if (root == 0) return;
  int64_t total = nv[root];
  for (int64_t d = 1; d <= n; ++d) {
    for (int64_t u = head[d]; u != 0; u = next[u]) {
      if (u == root) continue;
      total += nv[u];
      nv[u] = 0;
      st.ptr[u] = -root;
    }
  }
  nv[root] = total;
  st.ptr[root] = 0;
  for (int64_t v = 1; v <= n; ++v) {
    if (flag[v] < -1 && st.ptr[v] > 0) st.ptr[v] = -root;
  }
}

}  // namespace

void minDegreeOrdering(ListStore &store, Vec1<int64_t> size, const MinDegreeWork &work, int64_t tagStart,
                       double denseRatio, DenseRounding rounding) {
  const int64_t ceiling = std::max(tagStart, kMinTagStart);
  MinDegree md{store,   size,    work.flag, work.next, work.prev, work.head, work.degree,
               store.n, ceiling, ceiling,   rounding};
  md.run(denseRatio);
}

void ma27MinDegree(ListStore &store, Vec1<int64_t> size, const MinDegreeWork &work,
                   const int64_t *icntl, const double *cntl) {
  minDegreeOrdering(store, size, work, icntl[3], cntl[1], DenseRounding::AddHalfFloor);
}

}  // namespace ma27
