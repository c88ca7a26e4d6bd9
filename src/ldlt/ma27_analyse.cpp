/*
 * Turns the pattern of a sparse symmetric matrix into a pivot order, a list of elimination steps
 * and a forecast of what the factorisation will need. MA27AD checks its arguments, cuts IW, IW1
 * and IKEEP into work vectors and gets a tree from the caller's order or from a minimum degree
 * ordering. ma27BuildTree makes steps from that tree, and ma27SymbolicCounts plays the steps
 * through with counters instead of numbers. The order of the calls matters, because later ones
 * overwrite work vectors that earlier ones have finished with.
 */
#include "ldlt/ma27_analyse.h"

#include <algorithm>
#include <cstdio>

#include "ldlt/ma27_ordering.h"

namespace ma27 {

// A negative link[v] names the father as -link[v]; a zero link with a nonzero size marks a root. A
// zero size marks a secondary variable, which adds an elimination but forms no step of its own.
// link and size are left unchanged.
int64_t ma27BuildTree(int64_t n, Vec1<int64_t> link, Vec1<int64_t> size, int64_t amalgamation,
                      Vec1<int64_t> position, Vec1<int64_t> eliminations,
                      Vec1<int64_t> assemblies, Vec1<int64_t> front, Vec1<int64_t> sonHead,
                      Vec1<int64_t> brother) {
  for (int64_t v = 1; v <= n; ++v) {
    sonHead[v] = 0;
    brother[v] = 0;
  }
  // Secondary variables first, then principal sons, each at the head of its
  // father's list: principal sons come first, the highest-numbered first.
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t v = 1; v <= n; ++v) {
      if (link[v] >= 0 || (size[v] == 0) != (pass == 0)) continue;
      const int64_t father = -link[v];
      brother[v] = sonHead[father];
      sonHead[father] = v;
    }
  }
  int64_t nsteps = 0;
  int64_t numbered = 0;
  int64_t pending = 0;  // eliminations of the step being formed
  // Secondary variables wait in pending until the next principal variable closes the step. Two
  // secondary variables followed by principal v give e = 3.
  auto number = [&](int64_t v) {
    position[v] = ++numbered;
    ++pending;
    if (size[v] == 0) return;
    int64_t blocks = 0;
    for (int64_t s = sonHead[v]; s != 0; s = brother[s]) blocks += size[s] > 0 ? 1 : 0;
    const int64_t f = size[v];
    const int64_t e = pending;
    pending = 0;
    if (nsteps > 0) {
      const int64_t pf = front[nsteps];
      const int64_t pe = eliminations[nsteps];
      const bool small = pe < amalgamation && e < amalgamation;
      // In postorder the step closed last belongs to the last principal son, so that is the one v
      // can join. An only son joins if its remainder is exactly v's front: pf = 5, pe = 2, f = 3
      // merges into front 5 with pe + e eliminations. Otherwise both steps must be below the
      // amalgamation limit. A leaf has no son and opens a new step.
      const bool merge = blocks == 1 ? (pf - pe == f || small) : (blocks != 0 && small);
      if (merge) {
        // The merged son's block no longer has to be assembled, hence one less than the number of
        // sons.
        assemblies[nsteps] += blocks - 1;
        front[nsteps] = f + pe;
        eliminations[nsteps] = pe + e;
        return;
      }
    }
    ++nsteps;
    front[nsteps] = f;
    eliminations[nsteps] = e;
    assemblies[nsteps] = blocks;
  };
  // Walks the trees without recursion: down the first sons to a leaf, then to the leaf below the
  // next brother, or up to the father when the brothers run out.
  for (int64_t root = n; root >= 1; --root) {
    if (link[root] != 0 || size[root] == 0) continue;
    int64_t v = root;
    while (sonHead[v] != 0) v = sonHead[v];
    while (true) {
      number(v);
      if (v == root) break;
      if (brother[v] != 0) {
        v = brother[v];
        while (sonHead[v] != 0) v = sonHead[v];
      } else {
        v = -link[v];
      }
    }
  }
  return nsteps;
}

// Follows the steps in pivot order and keeps the peak of input rows, stacked blocks and factors
// together. tr and ti count the input as staying in place throughout; vr and ui let the rows of
// past steps give their space back.
void ma27SymbolicCounts(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                        Vec1<int64_t> position, int64_t nsteps, Vec1<int64_t> eliminations,
                        Vec1<int64_t> assemblies, Vec1<int64_t> front, Vec1<int64_t> rowCount,
                        Vec1<int64_t> stack, int64_t *info, double *ops) {
  // Starts at one because a row has a diagonal place even when the input has no such entry.
  // Diagonal entries are therefore skipped below, while repeated off-diagonal ones count
  // separately.
  for (int64_t k = 1; k <= n; ++k) rowCount[k] = 1;
  int64_t ns = n;
  for (int64_t k = 0; k < nz; ++k) {
    const int32_t i = irn[k];
    const int32_t j = icn[k];
    if (i < 1 || i > n || j < 1 || j > n || i == j) continue;
    // An entry belongs to the row of whichever of its two variables is eliminated first.
    ++rowCount[std::min(position[i], position[j])];
    ++ns;
  }
  int64_t rows = ns;
  int64_t sr = 0, si = 0, fr = 0, fi = 1;
  int64_t tr = ns, vr = ns, ti = ns, ui = ns;
  int64_t depth = 0;
  int64_t nextRow = 1;
  double work = 0.0;
  for (int64_t s = 1; s <= nsteps; ++s) {
    const int64_t f = front[s];
    const int64_t e = eliminations[s];
    const int64_t b = assemblies[s];
    int64_t r = f * (f + 1) / 2;
    // The top stacked block is taken off the new triangle's demand, except for one place. With f =
    // 4 and a top block of order 2, r is 10 + 1 - 3 = 8.
    if (b > 0 && depth > 0) r += 1 - stack[depth] * (stack[depth] + 1) / 2;
    ui = std::max(ui, rows + f + si + fi + 2);
    ti = std::max(ti, ns + f + si + fi + 2);
    // The real peak is taken with the values from before this step, since the front needs room
    // while its rows and blocks still exist.
    const int64_t rowsBefore = rows;
    const int64_t srBefore = sr;
    for (int64_t k = 0; k < e && nextRow <= n; ++k) rows -= rowCount[nextRow++];
    for (int64_t k = 0; k < b && depth > 0; ++k, --depth) {
      sr -= stack[depth] * (stack[depth] + 1) / 2;
      si -= stack[depth] + 1;
    }
    const double de = static_cast<double>(e);
    const double df = static_cast<double>(f);
    // This is the closed form of the sum of (f-k)(f-k+1)/2 for k = 1..e, the triangle left after
    // each pivot. For f = 3 and e = 2 it gives 3 + 1 = 4. Doubles keep the products from
    // overflowing integers.
    work += 0.5 * (de * df * (df + 1.0) - de * (de + 1.0) * (2.0 * df + 1.0) / 2.0 +
                   de * (de + 1.0) * (2.0 * de + 1.0) / 6.0);
    // A block stores its f column indices after a header of one word for a single row, or two
    // words for several rows.
    fi += e == 1 ? f + 1 : f + 2;
    vr = std::max(vr, rowsBefore + srBefore + fr + r);
    tr = std::max(tr, ns + srBefore + fr + r);
    fr += e * (2 * f - e + 1) / 2;
    // What is left of the front waits on the stack for a later step. Nothing is stacked after the
    // last step or when all of the front was eliminated.
    if (s != nsteps && f != e) {
      const int64_t sz = f - e;
      stack[++depth] = sz;
      sr += sz * (sz + 1) / 2;
      si += sz + 1;
      ui = std::max(ui, rows + fi + si);
      ti = std::max(ti, ns + fi + si);
    }
  }
  // The factorise entry refuses LA below n + nz, and its sort refuses LA below n + ns, so the
  // forecast covers both.
  const int64_t q = n + std::max(ns, nz);
  info[2] = std::max(q, tr);
  // The forecast with space given back is capped by the one without.
  info[4] = std::min(std::max(q, vr), info[2]);
  info[3] = std::max(ti, nz);
  info[5] = std::min(std::max(ui, nz), info[3]);
  info[6] = fr;
  info[7] = fi;
  *ops = nsteps > 0 ? work : 0.0;
}

}  // namespace ma27

namespace {

using ma27::Vec1;

// 2 NZ + 3 N (or NZ + 3 N), saturated at the largest int64.
int64_t workspaceBound(int64_t n, int64_t nz, bool givenOrder) {
  // The 128-bit product cannot overflow. Stopping one below the largest int64 lets the caller
  // report bound + 1. For n = 5 and nz = 10 the bound is 35, or 25 with a given order.
  const __int128 bound = static_cast<__int128>(nz) * (givenOrder ? 1 : 2) + 3 * static_cast<__int128>(n);
  return bound >= INT64_MAX ? INT64_MAX - 1 : static_cast<int64_t>(bound);
}

// Runs before N and NZ are checked, so the caller masks iflag when N is too large, and the lists
// are skipped for counts that are not positive.
void printEntry(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn, int64_t liw,
                int64_t iflag, const int64_t *ikeep, int64_t level) {
  std::printf("\n\nENTERING MA27AD WITH N=%lld NZ=%lld LIW=%lld IFLAG=%lld\n",
              static_cast<long long>(n), static_cast<long long>(nz),
              static_cast<long long>(liw), static_cast<long long>(iflag));
  if (nz > 0) {
    std::printf("MATRIX NON-ZEROS\n");
    const int64_t count = level == 1 ? std::min<int64_t>(nz, 8) : nz;
    for (int64_t k = 0; k < count; ++k) std::printf("%d %d\n", irn[k], icn[k]);
    std::printf("\n");
  }
  if (iflag == 1 && n > 0) {
    std::printf("IKEEP(.,1)=");
    ma27::printLongs(ikeep, level == 1 ? std::min<int64_t>(n, 10) : n);
  }
}

void printExit(int64_t n, const int64_t *ikeep, int64_t nsteps, const int64_t *info, double ops,
               int64_t level) {
  std::printf(
      "\nLEAVING MA27AD WITH NSTEPS=%lld INFO(1)=%lld OPS=%e IERROR=%lld\nNRLTOT=%lld "
      "NIRTOT=%lld NRLNEC=%lld NIRNEC=%lld NRLADU=%lld\nNIRADU=%lld NCMPA=%lld\n",
      static_cast<long long>(nsteps), static_cast<long long>(info[0]), ops,
      static_cast<long long>(info[1]), static_cast<long long>(info[2]),
      static_cast<long long>(info[3]), static_cast<long long>(info[4]),
      static_cast<long long>(info[5]), static_cast<long long>(info[6]),
      static_cast<long long>(info[7]), static_cast<long long>(info[10]));
  const int64_t count = level == 1 ? std::min<int64_t>(n, 9) : n;
  std::printf("IKEEP(.,1)=");
  ma27::printLongs(ikeep, count);
  // Columns 2 and 3 of IKEEP hold one value per step, so values past NSTEPS are leftovers of their
  // use as work vectors.
  const int64_t k = std::min(count, nsteps);
  std::printf("IKEEP(.,2)=");
  ma27::printLongs(ikeep + n, k);
  std::printf("IKEEP(.,3)=");
  ma27::printLongs(ikeep + 2 * n, k);
}

}  // namespace

void MA27AD(const int64_t *N, const int64_t *NZ, const int32_t *IRN, const int32_t *ICN,
            int64_t *IW, const int64_t *LIW, int64_t *IKEEP, int64_t *IW1, int64_t *NSTEPS,
            const int64_t *IFLAG, const int64_t *ICNTL, const double *CNTL, int64_t *INFO,
            double *OPS) {
  const int64_t n = *N;
  const int64_t nz = *NZ;
  const int64_t liw = *LIW;
  const bool givenOrder = *IFLAG == 1;
  const bool errors = ICNTL[0] > 0;
  const bool diagnostics = ICNTL[2] > 0 && ICNTL[1] > 0;
  INFO[0] = 0;
  if (diagnostics) {
    // The order is shown only for an N the arrays can have.
    const bool showOrder = n <= ICNTL[3];
    printEntry(n, nz, IRN, ICN, liw, showOrder ? *IFLAG : 0, IKEEP, ICNTL[2]);
  }

  if (n < 1 || n > ICNTL[3]) {
    INFO[0] = MA27_ERR_N;
    if (errors) {
      std::printf("**** ERROR RETURN FROM MA27AD **** INFO(1)= %lld", static_cast<long long>(INFO[0]));
      std::printf("VALUE OF N OUT OF RANGE ... = %lld", static_cast<long long>(n));
    }
    return;
  }
  if (nz < 0) {
    INFO[0] = MA27_ERR_NZ;
    if (errors) {
      std::printf("**** ERROR RETURN FROM MA27AD **** INFO(1)=%lld\n", static_cast<long long>(INFO[0]));
      std::printf("VALUE OF NZ OUT OF RANGE .. = %lld\n", static_cast<long long>(nz));
    }
    return;
  }
  const int64_t bound = workspaceBound(n, nz, givenOrder);
  if (liw <= bound) {
    INFO[0] = MA27_ERR_LIW;
    INFO[1] = bound + 1;
    if (errors) {
      std::printf("**** ERROR RETURN FROM MA27AD **** INFO(1)=%lld\n", static_cast<long long>(INFO[0]));
      std::printf("LIW TOO SMALL, MUST BE INCREASED FROM %lld TO AT LEAST %lld)",
                  static_cast<long long>(liw), static_cast<long long>(INFO[1]));
    }
    return;
  }
  // Ignored entries are counted upwards in INFO(2), so it must be zero before the orderings run.
  INFO[1] = 0;

  // Workspace: the lists in IW(1..LIW-2N), then the size vector and a flag
  // vector (later the front size of each step); IW1 holds the link vector and
  // one more work vector; the columns of IKEEP serve as work vectors.
  const int64_t usable = liw - 2 * n;
  // For n = 5, nz = 10 and LIW = 36, usable is 26: the lists get IW[0..25], size IW[26..30] and
  // flag IW[31..35].
  Vec1<int64_t> size{IW + usable};
  Vec1<int64_t> flag{IW + usable + n};
  Vec1<int64_t> link{IW1};
  Vec1<int64_t> work{IW1 + n};
  Vec1<int64_t> col1{IKEEP}, col2{IKEEP + n}, col3{IKEEP + 2 * n};
  ma27::ListStore store{IW, usable, 0, link, n};
  // Both branches leave the tree in link and size, in the form ma27BuildTree reads.
  if (givenOrder) {
    ma27::ma27RankOrder(n, col1, col2, col3);
    ma27::ma27StructFromOrder(n, nz, IRN, ICN, store, col1, work, col3, flag, ICNTL, INFO);
    ma27::ma27TreeFromOrder(store, size, col1, col2, flag, col3, work);
  } else {
    ma27::ma27BuildAdjacency(n, nz, IRN, ICN, store, work, col1, flag, ICNTL, INFO);
    ma27::ma27MinDegree(store, size, ma27::MinDegreeWork{flag, col1, col2, col3, work}, ICNTL,
                        CNTL);
  }
  INFO[10] = store.compressions;

  Vec1<int64_t> front = flag;
  // The lists are no longer needed, so the start of IW serves as the brother vector. usable
  // exceeds n, so this cannot run into size.
  const int64_t nsteps = ma27::ma27BuildTree(n, link, size, ICNTL[4], col1, col2, col3, front,
                                             work, Vec1<int64_t>{IW});
  *NSTEPS = nsteps;
  // link is overwritten here with row counts, so the tree must have been turned into steps before
  // this call.
  ma27::ma27SymbolicCounts(n, nz, IRN, ICN, col1, nsteps, col2, col3, front, link, work, INFO,
                           OPS);
  if (diagnostics && INFO[0] >= 0) printExit(n, IKEEP, nsteps, INFO, *OPS, ICNTL[2]);
}
