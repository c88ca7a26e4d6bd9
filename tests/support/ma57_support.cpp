/*
 * Runs the MA57 phases for tests and checks the analysis result against the matrix it came from.
 * Controls go into analyse, whose Analysis carries the KEEP array, workspace and controls on to
 * factorise; solve then needs that Analysis together with the Factors. A Context must outlive the
 * factorise and solve calls that are given its pointer. keepFault reads only the matrix pattern
 * and the Analysis, so it can run before any factorisation.
 */
#include "support/ma57_support.h"

#include <algorithm>

#include <climits>
#include <cstdlib>

#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_keep.h"
#include "ldlt/ma57_solve.h"

namespace ma57test {

Ma57Controls controls(int64_t ordering, int64_t nemin) {
  Ma57Controls c;
  ma57Defaults(c.cntl, c.icntl);
  // icntl counts from 0 here, so these are ICNTL(6) and ICNTL(12) in MA57's own numbering.
  c.icntl[5] = ordering;
  c.icntl[11] = nemin;
  return c;
}

Analysis analyse(ldltfix::SparseSym &a, const Ma57Controls &ctl, int64_t lkeep,
                 const std::vector<int64_t> *given) {
  Analysis an;
  an.n = a.n;
  an.ne = a.ne();
  an.ctl = ctl;
  if (lkeep == 0) lkeep = ma57MinKeep(an.n, an.ne);
  // The negative fill is not a valid position, node, row length or slot, so keepFault reports such
  // a word if the analysis left it unwritten. The minimum length of 1 keeps the arrays non-empty.
  an.keep.assign(std::max<int64_t>(lkeep, 1), -7);
  an.iwork.assign(std::max<int64_t>(5 * an.n, 1), -7);
  // Must come after the fill, which would overwrite the positions, and needs KEEP to be at least
  // as long as given.
  if (given) std::copy(given->begin(), given->end(), an.keep.begin());
  MA57AD(&an.n, &an.ne, a.irn.data(), a.jcn.data(), &lkeep, an.keep.data(), an.iwork.data(),
         an.ctl.icntl, an.inf.info, an.inf.rinfo);
  return an;
}

// The checks run in dependency order: each stage validates the numbers that later stages use as
// indices, so the order of the returns matters.
std::string keepFault(const ldltfix::SparseSym &a, const Analysis &an) {
  const int64_t n = an.n, ne = an.ne;
  Ma57KeepLayout lay{n, ne};
  const int64_t nsteps = an.k(lay.nstepsPos()), expne = an.k(lay.expnePos());
  std::vector<int64_t> perm(n + 1, 0);
  for (int64_t v = 1; v <= n; ++v) {
    int64_t p = an.k(v);
    // A non-zero perm[p] means the position is already taken. n distinct values within 1..n make a
    // permutation, and perm becomes its inverse, from position to variable.
    if (p < 1 || p > n || perm[p] != 0) return "positions are not a permutation";
    perm[p] = v;
  }
  if (nsteps < 1 || nsteps > n) return "NSTEPS out of range";
  auto node = [&](int64_t v) { return an.k(lay.nodePos() + v - 1); };
  for (int64_t p = 1; p <= n; ++p) {
    int64_t s = node(perm[p]);
    if (s < 1 || s > nsteps) return "node out of range";
    if (p > 1 && s < node(perm[p - 1])) return "nodes not in position order";
    // Along the positions the node number may stay or rise by one; going from 1 to 3 would leave
    // node 2 empty.
    if (p > 1 && s > node(perm[p - 1]) + 1) return "a node has no variable";
  }
  if (node(perm[1]) != 1 || node(perm[n]) != nsteps) return "nodes do not cover 1..NSTEPS";
  // Parents from the stack of contribution blocks.
  std::vector<int64_t> parent(nsteps + 1, 0), stack;
  // Each node pops the blocks of its children and pushes its own. Counts 0, 0, 2 make node 3 the
  // parent of nodes 1 and 2; a node left on the stack is a root and keeps parent 0.
  for (int64_t s = 1; s <= nsteps; ++s) {
    int64_t c = an.k(lay.nstkPos() + s - 1);
    if (c < 0 || c > static_cast<int64_t>(stack.size())) return "NSTK pops too many blocks";
    for (int64_t i = 0; i < c; ++i) {
      parent[stack.back()] = s;
      stack.pop_back();
    }
    stack.push_back(s);
  }
  // The climb ends because a parent has a higher number than its child and a root leads to 0.
  auto isAncestorOrSelf = [&](int64_t anc, int64_t s) {
    while (s != 0 && s != anc) s = parent[s];
    return s == anc;
  };
  // Expanded structure.
  std::vector<int64_t> rowStart(n + 2, 1);
  int64_t total = 0;
  for (int64_t p = 1; p <= n; ++p) {
    int64_t l = an.k(lay.lrowPos() + p - 1);
    if (l < 1) return "row without its diagonal slot";
    // Row lengths 3, 2, 1 give starts 1, 4, 6, and the closing entry set after the loop is 7.
    rowStart[p] = total + 1;
    total += l;
  }
  rowStart[n + 1] = total + 1;
  if (total != expne) return "LROW does not add up to EXPNE";
  auto col = [&](int64_t slot) { return an.k(lay.colPos() + slot - 1); };
  // Finds the first start beyond the slot and steps back one: with starts 1, 4, 6, 7, slot 4 stops
  // at row 3 and yields row 2.
  auto rowOfSlot = [&](int64_t slot) {
    return static_cast<int64_t>(std::upper_bound(rowStart.begin() + 1, rowStart.end(), slot) -
                                rowStart.begin()) -
           1;
  };
  std::vector<char> used(expne + 1, 0);
  int64_t inRange = 0, offDiag = 0, extraDiag = 0;
  std::vector<int64_t> ndiag(n + 1, 0);
  for (int64_t k = 0; k < ne; ++k) {
    int64_t i = a.irn[k], j = a.jcn[k], slot = an.k(lay.mapPos() + k);
    if (i < 1 || i > n || j < 1 || j > n) {
      if (slot != 0) return "entry out of range has a slot";
      continue;
    }
    ++inRange;
    if (i == j) {
      // The first diagonal entry of a variable uses the slot its row has anyway; each further one
      // needs a slot of its own.
      if (ndiag[i]++ > 0) ++extraDiag;
    } else {
      ++offDiag;
    }
    if (slot < 1 || slot > expne || used[slot]) return "MAP slot invalid or shared";
    used[slot] = 1;
    // The earlier variable is the one with the smaller pivot position, not the smaller index. For
    // a diagonal entry both names are the same variable.
    int64_t first = an.k(i) <= an.k(j) ? i : j, other = first == i ? j : i;
    if (rowOfSlot(slot) != an.k(first)) return "entry not in the row of its earlier variable";
    if (col(slot) != other) return "column index of a slot is wrong";
    if (!isAncestorOrSelf(node(other), node(first))) return "column outside the row's tree path";
  }
  (void)inRange;
  // Every variable has a diagonal slot even without a diagonal entry: n = 3, two off-diagonal
  // entries and one repeated diagonal give 3 + 2 + 1 = 6.
  if (expne != n + offDiag + extraDiag) return "EXPNE formula";
  for (int64_t p = 1; p <= n; ++p)
    if (col(rowStart[p]) != perm[p]) return "row does not start with its diagonal";
  return "";
}

Context::Context(int blasSelection) {
  zc = static_cast<ZV_context *>(std::calloc(1, sizeof(ZV_context)));
  zc->negPivotLimit = INT32_MAX;
  zc->blasSelection = blasSelection;
  zc->blasSetUp = 1;
}

Context::~Context() { std::free(zc); }

Factors factorise(const ldltfix::SparseSym &a, Analysis &an, ZV_context *zc, int64_t lfact,
                  int64_t lifact) {
  Factors f;
  // A length of 0 selects twice the forecast, so a deliberately short array has to be requested
  // with a non-zero length.
  f.lfact = lfact ? lfact : 2 * an.info(11);
  f.lifact = lifact ? lifact : 2 * an.info(12);
  f.fact.assign(f.lfact, 0.0);
  f.ifact.assign(f.lifact, 0);
  f.inf = an.inf;  // one information pair per analysis
  int64_t lkeep = static_cast<int64_t>(an.keep.size());
  MA57BD(&an.n, &an.ne, a.val.data(), f.fact.data(), &f.lfact, f.ifact.data(), &f.lifact, &lkeep,
         an.keep.data(), an.iwork.data(), an.ctl.icntl, an.ctl.cntl, f.inf.info, f.inf.rinfo, zc);
  return f;
}

int64_t solve(const Analysis &an, const Factors &f, std::vector<double> &rhs, int64_t nrhs,
              int64_t job, ZV_context *zc) {
  // The columns of rhs lie n apart without padding, and the workspace covers all of them: n = 100
  // with 3 columns takes 300 doubles.
  int64_t n = an.n, lrhs = an.n, lwork = an.n * nrhs;
  std::vector<double> work(lwork);
  std::vector<int64_t> iwork(n + 1);
  // This call has its own information array, so the one in f keeps the factorisation's results;
  // only INFO(1) is returned.
  int64_t info[40] = {0};
  MA57CD(&job, &n, f.fact.data(), &f.lfact, f.ifact.data(), &f.lifact, &nrhs, rhs.data(), &lrhs,
         work.data(), &lwork, iwork.data(), an.ctl.icntl, info, zc);
  return info[0];
}

}  // namespace ma57test
