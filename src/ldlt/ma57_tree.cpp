/*
 * Turns an elimination tree into a numbered list of fronts, maps the matrix entries to pivot rows
 * and predicts storage and work. ma57BuildTree links the variables into lists, reorders siblings,
 * then numbers the nodes in postorder while merging some parents into their last child.
 * ma57BuildMap needs pivot positions such as that pass produces, and its row lengths feed
 * ma57SymbolicCounts. The counts replay the fronts with a stack of contribution blocks, so they
 * rely on children coming before parents.
 */
#include "ldlt/ma57_tree.h"

#include <algorithm>

namespace {

// Member lists of the principal variables, children and roots, all in
// decreasing variable order; returns the first root.
int64_t buildLists(int64_t n, const Ma57TreeArrays &t) {
  int64_t roots = 0;
  // Cleared in a loop of its own, because the next loop may push v onto the list of a
  // higher-numbered variable.
  for (int64_t v = 1; v <= n; ++v) {
    t.memberHead(v) = 0;
    t.firstChild(v) = 0;
  }
  for (int64_t v = 1; v <= n; ++v) {
    if (t.nv(v) == 0) {
      // With NV = 0, -PE names the principal variable. It must be named directly, as the lists are
      // later read one level deep.
      int64_t p = -t.pe(v);
      t.memberNext(v) = t.memberHead(p);
      t.memberHead(p) = v;
    } else if (t.pe(v) == 0) {
      t.nextSibling(v) = roots;
      roots = v;
    } else {
      int64_t p = -t.pe(v);
      t.nextSibling(v) = t.firstChild(p);
      t.firstChild(p) = v;
    }
  }
  return roots;
}

int64_t descend(int64_t x, const Ma57TreeArrays &t) {
  while (t.firstChild(x) != 0) x = t.firstChild(x);
  return x;
}

// One depth-first pass over the tree of root: when the walk passes from a
// finished node to a next sibling with a smaller front, that sibling is moved
// in front of it. prev and done are work vectors.
void adjustSiblings(int64_t root, const Ma57TreeArrays &t, I64View prev, I64View done) {
  int64_t x = descend(root, t);
  done(x) = 1;
  // The walk must stop at root before reading its sibling link, which chains to the next root.
  while (x != root) {
    int64_t s = t.nextSibling(x);
    if (s == 0) {
      x = -t.pe(x);
      done(x) = 1;
      continue;
    }
    // A sibling already done is one that was overtaken by a smaller front; its subtree must not be
    // walked again.
    if (done(s)) {
      x = s;
      continue;
    }
    // One pass moves the largest front to the end but need not sort the rest: sizes 5, 3, 2 become
    // 3, 2, 5.
    if (t.nv(s) < t.nv(x)) {
      int64_t after = t.nextSibling(s);
      int64_t before = prev(x);
      t.nextSibling(x) = after;
      if (after != 0) prev(after) = x;
      if (before == 0)
        t.firstChild(-t.pe(x)) = s;
      else
        t.nextSibling(before) = s;
      prev(s) = before;
      t.nextSibling(s) = x;
      prev(x) = s;
    }
    x = descend(s, t);
    done(x) = 1;
  }
}

}  // namespace

int64_t ma57BuildTree(int64_t n, int64_t nemin, const Ma57TreeArrays &t) {
  int64_t roots = buildLists(n, t);
  // The node and child-count outputs serve as work space for the pass.
  I64View done = t.node, prev = t.nstk;
  for (int64_t v = 1; v <= n; ++v) done(v) = 0;
  for (int64_t v = 1; v <= n; ++v) {
    int64_t before = 0;
    for (int64_t c = t.firstChild(v); c != 0; c = t.nextSibling(c)) {
      prev(c) = before;
      before = c;
    }
  }
  for (int64_t r = roots; r != 0; r = t.nextSibling(r)) adjustSiblings(r, t, prev, done);

  int64_t s = 0, position = 0;
  // In postorder the last child of x is always node s - 1, so that is the one node x can be merged
  // into.
  auto visit = [&](int64_t x) {
    int64_t children = 0;
    for (int64_t c = t.firstChild(x); c != 0; c = t.nextSibling(c)) ++children;
    ++s;
    int64_t members = 0;
    t.node(x) = s;
    t.pos(x) = ++position;
    for (int64_t m = t.memberHead(x); m != 0; m = t.memberNext(m)) {
      t.node(m) = s;
      t.pos(m) = ++position;
      ++members;
    }
    t.nelim(s) = 1 + members;
    t.nd(s) = t.nv(x);
    t.nstk(s) = children;
    if (children == 0) return;
    // Merge when both nodes have fewer than NEMIN pivots, or when an only child leaves exactly the
    // parent's front. A child with front 6 and 2 pivots fits a parent with front 4, giving a front
    // of 6.
    bool small = t.nelim(s) < nemin && t.nelim(s - 1) < nemin;
    bool exactFit = children == 1 && t.nd(s - 1) - t.nelim(s - 1) == t.nd(s);
    if (!small && !exactFit) return;
    t.nstk(s - 1) += t.nstk(s) - 1;
    // Uses the child's own pivot count, so it must come before that count is increased.
    t.nd(s - 1) = t.nd(s) + t.nelim(s - 1);
    t.nelim(s - 1) += t.nelim(s);
    t.nelim(s) = 0;
    // Only node numbers change in a merge; the pivot positions already given stay valid.
    t.node(x) = s - 1;
    for (int64_t m = t.memberHead(x); m != 0; m = t.memberNext(m)) t.node(m) = s - 1;
    --s;
  };
  for (int64_t r = roots; r != 0; r = t.nextSibling(r)) {
    int64_t x = descend(r, t);
    for (;;) {
      visit(x);
      if (x == r) break;
      int64_t next = t.nextSibling(x);
      x = next != 0 ? descend(next, t) : -t.pe(x);
    }
  }
  return s;
}

int64_t ma57BuildMap(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn,
                     I64View pos, I64View lrow, I64View map, I64View col, I64View ndiag,
                     I64View end, I64View dend) {
  auto inRange = [n](int64_t i, int64_t j) { return i >= 1 && i <= n && j >= 1 && j <= n; };
  for (int64_t p = 1; p <= n; ++p) {
    lrow(p) = 1;
    ndiag(p) = 0;
  }
  // Starts with one diagonal slot per variable plus one per entry. An entry out of range gives its
  // slot back, and so does the first diagonal entry of a variable, which uses the reserved one.
  int64_t expne = n + ne;
  for (int64_t k = 0; k < ne; ++k) {
    int64_t i = irn[k], j = jcn[k];
    if (!inRange(i, j)) {
      --expne;
    } else if (i == j) {
      if (ndiag(pos(i)) >= 1)
        ++lrow(pos(i));
      else
        --expne;
      ++ndiag(pos(i));
    } else {
      ++lrow(std::min(pos(i), pos(j)));
    }
  }
  int64_t total = 0;
  for (int64_t p = 1; p <= n; ++p) {
    // A row holds its diagonal slots first, then the others; both groups are filled from the back.
    // With N = 2, identity positions and entries (1,1), (1,1), (2,1), row 1 has diagonal slots 1-2
    // and slot 3, and row 2 has slot 4.
    dend(p) = total + std::max<int64_t>(ndiag(p), 1);
    total += lrow(p);
    end(p) = total;
  }
  // Gives variables without a diagonal entry their column index. This has to precede the filling
  // loop, which moves DEND.
  for (int64_t v = 1; v <= n; ++v) col(dend(pos(v))) = v;
  for (int64_t k = 1; k <= ne; ++k) {
    int64_t i = irn[k - 1], j = jcn[k - 1];
    if (!inRange(i, j)) {
      map(k) = 0;
    } else if (i == j) {
      int64_t slot = dend(pos(i))--;
      map(k) = slot;
      col(slot) = i;
    } else {
      // An off-diagonal entry belongs to the row of whichever variable is eliminated first,
      // whatever triangle it was given in.
      int64_t first = pos(i) < pos(j) ? i : j;
      int64_t other = first == i ? j : i;
      int64_t slot = end(pos(first))--;
      map(k) = slot;
      col(slot) = other;
    }
  }
  return expne;
}

void ma57SymbolicCounts(int64_t n, I64View lrow, I64View nstk, I64View nelim, I64View nd,
                        int64_t nsteps, I64View stack, I64View info, OneBased<double> rinfo) {
  int64_t nz = 0;
  for (int64_t p = 1; p <= n; ++p) nz += lrow(p);
  int64_t r = 0, ints = 3, o = nz, sr = 0, si = 0, elim = 0, depth = 0;
  info(11) = info(9) = nz;
  info(12) = info(10) = n + nz + 5;
  for (int64_t s = 1; s <= nsteps; ++s) {
    int64_t f = nd(s), e = nelim(s);
    int64_t pivTri = e * (e + 1) / 2;
    // The peak is taken before the children are popped, as their blocks are still stacked while
    // the new front exists. INFO(9) charges all original entries throughout, INFO(11) just those
    // not yet assembled.
    info(11) = std::max(info(11), f * f + pivTri + o + r + sr);
    info(9) = std::max(info(9), f * f + pivTri + nz + r + sr);
    for (int64_t p = elim + 1; p <= elim + e; ++p) {
      o -= lrow(p);
      rinfo(1) += static_cast<double>(lrow(p));
    }
    for (int64_t c = 0; c < nstk(s); ++c) {
      int64_t b = stack(depth--);
      sr -= b * (b + 1) / 2;
      si -= b + 1;
      rinfo(1) += static_cast<double>(b * (b + 1) / 2);
    }
    double ef = static_cast<double>(e), ff = static_cast<double>(f);
    // Closed form of F^2 + (F-1)^2 + ... over E pivots: F = 3, E = 2 gives 9 + 4 = 13. It is added
    // to RINFO(2), so the caller must set the starting value.
    rinfo(2) += ef + ef * ((6 * ff + 12) * ff - (1 + ef) * (6 * ff + 6 - 1 - 2 * ef)) / 6;
    if (e < f) {
      // What remains goes on the stack as a packed triangle: F = 5, E = 2 leaves order 3, with 6
      // reals and 4 integers.
      int64_t b = f - e;
      stack(++depth) = b;
      sr += b * (b + 1) / 2;
      si += b + 1;
    }
    ints += f + 2;
    elim += e;
    int64_t tail = s == nsteps ? 0 : n - elim + 2;
    info(12) = std::max(info(12), o + ints + si + tail);
    info(10) = std::max(info(10), nz + ints + si + tail);
    info(7) = std::max(info(7), f);
    r += pivTri + e * (f - e);
  }
  info(5) = r;
  info(6) = ints;
  info(8) = nsteps;
}
