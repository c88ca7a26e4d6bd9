// Ordering 3 of the MA57 analysis: the exact minimum degree of MA27 on its
// adjacency lists (a length word in front of each list), with MA57's
// conventions: no messages, entries out of range counted in INFO(2) and
// repeated ones dropped uncounted, the tag counter from 2139062143 and the
// dense threshold the nearest integer to (N - eliminated) x ratio.
#include "ldlt/ma27_ordering.h"
#include "ldlt/ma57_ordering.h"

namespace {

constexpr int64_t kTagStart = 2139062143;

ma27::Vec1<int64_t> vec1(I64View v) { return ma27::Vec1<int64_t>{v.ptr(1)}; }

ma27::ListStore listStore(int64_t n, I64View iw, int64_t liw, I64View ipe, int64_t next) {
  return ma27::ListStore{iw.ptr(1), liw, next, vec1(ipe), n};
}

}  // namespace

void ma57BuildGraphForMinDegree(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn, I64View iw,
                                int64_t liw, I64View ipe, I64View count, I64View fill, I64View flag,
                                int64_t *iwfr, I64View info) {
  const int64_t quiet[] = {0, 0, 0, 0};  // ICNTL(2) = 0: no messages
  info(1) = 0;
  info(2) = 0;
  ma27::ListStore store = listStore(n, iw, liw, ipe, 0);
  ma27::ma27BuildAdjacency(n, ne, irn, jcn, store, vec1(count), vec1(fill), vec1(flag), quiet, info.ptr(1));
  *iwfr = store.next + 1;
}

int64_t ma57MinDegree(int64_t n, I64View iw, int64_t liw, I64View ipe, int64_t iwfr, I64View nv,
                      const Ma57MinDegreeWork &work, double denseRatio) {
  ma27::ListStore store = listStore(n, iw, liw, ipe, iwfr - 1);
  const ma27::MinDegreeWork md{vec1(work.flag), vec1(work.next), vec1(work.prev), vec1(work.head),
                               vec1(work.degree)};
  ma27::minDegreeOrdering(store, vec1(nv), md, kTagStart, denseRatio, ma27::DenseRounding::NearestInt32);
  return store.compressions;
}
