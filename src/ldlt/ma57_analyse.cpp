// MA57AD: pivot order, assembly tree, expanded structure and forecasts.
#include <algorithm>

#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_keep.h"
#include "ldlt/ma57_ordering.h"
#include "ldlt/ma57_tree.h"

namespace {

// 0 when KEEP(1..N) is a permutation, else the first offending index.
int64_t firstBadPosition(int64_t n, I64View keep, I64View seen) {
  for (int64_t v = 1; v <= n; ++v) seen(v) = 0;
  for (int64_t k = 1; k <= n; ++k) {
    int64_t p = keep(k);
    // The range test comes first because p indexes seen. A duplicate is reported at its second
    // use: positions 2, 3, 2 return 3.
    if (p < 1 || p > n || seen(p)) return k;
    seen(p) = 1;
  }
  return 0;
}

// Every variable absorbed into a supervariable (size 0) points straight at
// its principal variable.
void redirectAbsorbedVariables(int64_t n, I64View pe, I64View nv) {
  for (int64_t i = 1; i <= n; ++i) {
    if (nv(i) != 0) continue;
    // Follows links through absorbed variables to one of nonzero size: with pe(5) = -3, pe(3) =
    // -7, nv(3) = 0 and nv(7) = 2, pe(5) becomes -7. A chain ending at link 0 leaves pe(i)
    // unchanged.
    int64_t j = -pe(i);
    while (j > 0 && nv(j) == 0) j = -pe(j);
    if (j > 0) pe(i) = -j;
  }
}

// Runs the ordering M; leaves PE in KEEP(N+43..) and NV in IWORK(4N+1..).
void runOrdering(int64_t m, int64_t n, int64_t ne, int32_t *irn, int32_t *jcn, int64_t lkeep,
                 I64View keep, I64View iwork, const int64_t *ICNTL, I64View info) {
  Ma57KeepLayout lay{n, ne};
  // These areas of KEEP serve as workspace here; the tree and map steps later write their own
  // results into them.
  I64View ipe = keep.from(lay.lrowPos());
  I64View flag = keep.from(lay.nodePos());
  I64View len = keep.from(lay.nstkPos());
  I64View iw = keep.from(lay.mapPos());
  // The size check leaves at least n + ne + max(n, ne) words of list space: 1100 for n = 100 and
  // ne = 500.
  int64_t liw = lkeep - 4 * n - MA57_KEEP_HEADER;
  I64View nv = iwork.from(4 * n + 1);
  int64_t iwfr = 0;
  if (m == 1) {
    ma57StructFromOrder(n, ne, irn, jcn, keep, iw, ipe, len, flag, &iwfr, info);
    info(13) = ma57TreeFromOrder(n, ipe, iw, liw, iwfr, keep, iwork, nv, flag);
    return;
  }
  if (m == 3) {
    ma57BuildGraphForMinDegree(n, ne, irn, jcn, iw, liw, ipe, len, iwork, flag, &iwfr, info);
    const Ma57MinDegreeWork work{flag, iwork, iwork.from(n + 1), iwork.from(2 * n + 1), iwork.from(3 * n + 1)};
    // ICNTL(14) is a percentage, so its default of 100 gives a ratio of 1.0.
    const double ratio = static_cast<double>(ICNTL[13]) / 100.0;
    info(13) = ma57MinDegree(n, iw, liw, ipe, iwfr, nv, work, ratio);
    redirectAbsorbedVariables(n, ipe, nv);
    return;
  }
  Ma57DegreeWork work{iwork, iwork.from(n + 1), iwork.from(2 * n + 1), iwork.from(3 * n + 1),
                      keep, flag};
  ma57BuildAdjacency(n, ne, irn, jcn, iw, ipe, len, flag, &iwfr, info);
  Ma57DenseRule rule = m == 0 ? Ma57DenseRule::None : Ma57DenseRule::Statistical;
  info(13) = ma57ApproxMinDegree(n, liw, ipe, iwfr, len, iw, nv, work, rule).passes;
}

}  // namespace

int MA57AD(const int64_t *N, const int64_t *NE, int32_t *IRN, int32_t *JCN,
           const int64_t *LKEEP, int64_t *KEEP, int64_t *IWORK, const int64_t *ICNTL,
           int64_t *INFO, double *RINFO) {
  auto info = oneBased(INFO);
  auto rinfo = oneBased(RINFO);
  for (int i = 1; i <= MA57_NINFO; ++i) info(i) = 0;
  for (int i = 1; i <= MA57_NRINFO; ++i) rinfo(i) = 0.0;
  const int64_t n = *N, ne = *NE;
  if (!ma57CheckSizes(n, ne, *LKEEP, INFO)) return 0;
  auto keep = oneBased(KEEP);
  auto iwork = oneBased(IWORK);
  auto icntl = oneBased(ICNTL);
  if (icntl(6) == 1) {
    int64_t bad = firstBadPosition(n, keep, iwork);
    if (bad != 0) {
      info(1) = -9;
      info(2) = bad;
      return 0;
    }
  }
  Ma57KeepLayout lay{n, ne};
  // MA57BD resumes only when this word is at least 1, so a new analysis forces a fresh start.
  keep(lay.holdPos()) = 0;
  // Values above 5 count as 5, which then becomes 2, while 4 is refused. INFO(36) reports the
  // method run, so a request of 7 shows 2.
  int64_t m = std::min<int64_t>(icntl(6), 5);
  if (m == 4) {
    info(1) = -18;
    return 0;
  }
  if (m == 5) m = 2;

  runOrdering(m, n, ne, IRN, JCN, *LKEEP, keep, iwork, ICNTL, info);

  Ma57TreeArrays tree{keep.from(lay.lrowPos()),  iwork.from(4 * n + 1),
                      keep,                      keep.from(lay.nodePos()),
                      keep.from(lay.nstkPos()),  iwork,
                      iwork.from(n + 1),         iwork.from(2 * n + 1),
                      iwork.from(3 * n + 1),     keep.from(lay.mapPos()),
                      keep.from(lay.mapPos() + n)};
  int64_t nsteps = ma57BuildTree(n, icntl(12), tree);
  keep(lay.nstepsPos()) = nsteps;
  I64View lrow = keep.from(lay.lrowPos());
  // Must follow ma57BuildTree, because it reuses the sizes in iwork(4n+1..) as workspace. It gets
  // iwork only from 2n + 1 on; the words below go from the tree step to ma57SymbolicCounts.
  int64_t expne = ma57BuildMap(n, ne, IRN, JCN, keep, lrow, keep.from(lay.mapPos()),
                               keep.from(lay.colPos()), iwork.from(2 * n + 1),
                               iwork.from(3 * n + 1), iwork.from(4 * n + 1));
  keep(lay.expnePos()) = expne;
  ma57SymbolicCounts(n, lrow, keep.from(lay.nstkPos()), iwork, iwork.from(n + 1), nsteps,
                     iwork.from(2 * n + 1), info, rinfo);
  info(36) = m;

  // Room for the reserved tail of FACT and the minimum lengths of MA57BD.
  int64_t tail = (icntl(7) == 4 ? n + 6 : 1) + (icntl(15) == 1 ? n : 0);
  // These minimums match the length tests of MA57BD. With n = 10, expne = 30 and a tail of 1, FACT
  // needs 32 and IFACT 45.
  info(9) = std::max(info(9) + tail, expne + tail + 1);
  info(11) = std::max(info(11) + tail, expne + tail + 1);
  info(10) = std::max(info(10), n + expne + 5);
  info(12) = std::max(info(12), n + expne + 5);
  if (icntl(15) == 1) {
    // With scaling, the same numbers give a tail of 11, so FACT needs 3 x 40 + 11 = 131 and IFACT
    // 50 + 90 + 1 = 141.
    info(9) = std::max(info(9), 3 * (n + expne) + tail);
    info(11) = std::max(info(11), 3 * (n + expne) + tail);
    info(10) = std::max(info(10), 5 * n + 3 * expne + 1);
    info(12) = std::max(info(12), 5 * n + 3 * expne + 1);
  }
  return 0;
}
