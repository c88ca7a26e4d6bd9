// Dependent equality rows: the linear equalities G = [A | b] (working right-
// hand sides) go into the saddle-point matrix [[0, G'], [G, 0]], which MA57
// factorises; the rows whose pivots come out as zero are combinations of the
// others and are removed. Outcome: the number of rows removed (0 when the
// factorisation fails or the resolved linear solver is not an LDL' one).
#include <algorithm>
#include <cstdlib>

#include "context/scoped_value.h"
#include "ldlt/ma57_factor.h"
#include "linalg/work_array.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/problem/ma57_storage.h"
#include "presolve/presolve_techniques.h"

namespace {

constexpr int32_t kConLinear = 1;
constexpr int32_t kBoundEquality = 4;
constexpr int32_t kLastLdltSolver = 5;  // mklpardiso, ma97, ma86 and apple follow
constexpr int kMaxFactorisations = 11;
constexpr int64_t kRankDeficient = 4;

bool selected(const ZV_context *zc, int32_t i) {
  return zc->app_cType[i] == kConLinear && zc->app_cPresolveRemoved[i] == 0 &&
         zc->app_cBoundKind[i] == kBoundEquality;
}

// The strictly lower triangle of M in coordinates (1-based), column after
// column: the row entries of each column, then the right-hand sides.
struct SaddleMatrix {
  SaddleMatrix(ZV_context *zc, int64_t ne) : irn(zc, ne), jcn(zc, ne), values(zc, ne) {}
  WorkArray<int32_t> irn, jcn;
  WorkArray<double> values;
  int64_t ne = 0;
};

}  // namespace

int presolveDependentRows(ZV_context *zc, PresolveData *pd, int32_t *flags, int32_t /*unused*/) {
  const int32_t m = zc->app_m, n = zc->app_n;
  if (m == 0 || pd->rowMatrix == nullptr || zc->app_cBoundKind == nullptr) return 0;
  const CompressedMatrix *rows = pd->rowMatrix;
  WorkArray<int32_t> rowOfNumber(zc, m), columnNumber(zc, n), columnCount(zc, n + 1);
  std::fill(columnNumber.data(), columnNumber.data() + n, -1);
  int32_t e = 0, k = 0;
  int64_t entries = 0, rhs = 0;
  for (int32_t i = 0; i < m; ++i) {
    if (!selected(zc, i)) continue;
    rowOfNumber[e++] = i;
    for (int64_t p = rows->lines[i].start; p < rows->lines[i].end; ++p) {
      const int32_t j = rows->minor[p];
      if (zc->app_xPresolveRemoved[j] != 0) continue;
      if (columnNumber[j] < 0) {
        columnCount[k] = 0;
        columnNumber[j] = k++;
      }
      ++columnCount[columnNumber[j]];
      ++entries;
    }
    rhs += zc->app_cLoPresolve[i] != 0.0 ? 1 : 0;
  }
  if (e == 0) return 0;
  columnCount[k] = static_cast<int32_t>(rhs);
  // Column starts of the coordinate list.
  WorkArray<int64_t> next(zc, k + 1);
  for (int64_t c = 0, at = 0; c <= k; ++c) {
    next[c] = at;
    at += columnCount[c];
  }
  SaddleMatrix a(zc, entries + rhs);
  a.ne = entries + rhs;
  for (int32_t r = 0; r < e; ++r) {
    const int32_t i = rowOfNumber[r];
    const int32_t matrixRow = k + 1 + r + 1;
    for (int64_t p = rows->lines[i].start; p < rows->lines[i].end; ++p) {
      const int32_t j = rows->minor[p];
      if (zc->app_xPresolveRemoved[j] != 0) continue;
      const int64_t at = next[columnNumber[j]]++;
      a.irn[at] = matrixRow;
      a.jcn[at] = columnNumber[j] + 1;
      a.values[at] = rows->values[p];
    }
    const double b = zc->app_cLoPresolve[i];
    if (b == 0.0) continue;
    const int64_t at = next[k]++;
    a.irn[at] = matrixRow;
    a.jcn[at] = k + 1;
    a.values[at] = b;
  }
  if (zc->resolvedLinsolver > kLastLdltSolver) return 0;

  const int64_t nn = static_cast<int64_t>(k) + 1 + e, ne = a.ne;
  Ma57FactorStorage s(zc, nn, ne);
  int64_t lkeep = 6 * nn + 2 * ne + 42;
  WorkArray<int64_t> keep(zc, lkeep), iwork(zc, 5 * nn);
  const Ma57Controls ctl = presolveMa57Controls(zc);
  Ma57Info inf{};
  MA57AD(&nn, &ne, a.irn.data(), a.jcn.data(), &lkeep, keep.data(), iwork.data(), ctl.icntl, inf.info, inf.rinfo);
  fitMa57Forecasts(zc, inf.info, s);
  // Every pivot may be negative: the factorisation never stops on their count.
  const ScopedValue<int32_t> noStop(zc->negPivotLimit, static_cast<int32_t>(nn));
  bool short_ = true;
  for (int call = 0; call < kMaxFactorisations && short_; ++call) {
    MA57BD(&nn, &ne, a.values.data(), s.fact.data(), &s.lfact, s.ifact.data(), &s.lifact, &lkeep, keep.data(),
           iwork.data(), ctl.icntl, ctl.cntl, inf.info, inf.rinfo, zc);
    short_ = growMa57Storage(zc, inf.info, nn, keep.data(), s);
  }
  if (short_ || inf.info[0] != kRankDeficient) return 0;

  if (flags != nullptr) std::fill(flags, flags + m, 0);
  const int64_t rank = inf.info[24];
  const int64_t *ifact = s.ifact.data();
  int64_t pivot = 0, removed = 0;
  int64_t rec = 3;  // IFACT(4), 0-based
  for (int64_t block = 0; block < ifact[2]; ++block) {
    const int64_t indices = std::llabs(ifact[rec]), pivots = std::llabs(ifact[rec + 1]);
    for (int64_t q = 0; q < pivots; ++q, ++pivot) {
      if (pivot < rank) continue;
      const int64_t index = std::llabs(ifact[rec + 2 + q]) - 1;
      if (index <= k) continue;
      const int32_t i = rowOfNumber[index - k - 1];
      zc->app_cPresolveRemoved[i] = 1;
      if (flags != nullptr) flags[i] = 1;
      ++removed;
    }
    rec += indices + 2;
  }
  return static_cast<int>(removed);
}
