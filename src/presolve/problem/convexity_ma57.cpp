// Inertia test on MA57: the matrix is analysed and factorised with the
// context's negative-pivot limit at 0, so the factorisation stops at the
// first negative pivot. Storage shortages grow the factor arrays and the
// factorisation goes on; any other failure answers 0 (not proved).
#include "presolve/problem/convexity_ma57.h"

#include "context/scoped_value.h"
#include "ldlt/ma57_factor.h"
#include "presolve/problem/ma57_storage.h"

int ma57HasNoNegativePivot(ZV_context *zc, int32_t n, int64_t ne, const double *values, const int32_t *rows,
                           const int32_t *cols) {
  const int64_t nn = n;
  // MA57 reads 1-based indices: copies, so the caller's arrays never change.
  WorkArray<int32_t> irn(zc, ne), jcn(zc, ne);
  for (int64_t k = 0; k < ne; ++k) {
    irn[k] = rows[k] + 1;
    jcn[k] = cols[k] + 1;
  }
  Ma57FactorStorage s(zc, nn, ne);
  int64_t lkeep = 6 * nn + 2 * ne + 42;
  WorkArray<int64_t> keep(zc, lkeep), iwork(zc, 5 * nn);
  const Ma57Controls ctl = presolveMa57Controls(zc);
  Ma57Info inf{};
  MA57AD(&nn, &ne, irn.data(), jcn.data(), &lkeep, keep.data(), iwork.data(), ctl.icntl, inf.info, inf.rinfo);
  if (inf.info[0] < 0) return 0;
  fitMa57Forecasts(zc, inf.info, s);
  // The factorisation stops at the first negative pivot.
  const ScopedValue<int32_t> stopAtFirst(zc->negPivotLimit, 0);
  do {
    MA57BD(&nn, &ne, values, s.fact.data(), &s.lfact, s.ifact.data(), &s.lifact, &lkeep, keep.data(), iwork.data(),
           ctl.icntl, ctl.cntl, inf.info, inf.rinfo, zc);
  } while (growMa57Storage(zc, inf.info, nn, keep.data(), s));
  // INFO(24): the negative pivots met; a failed factorisation proves nothing.
  return inf.info[0] >= 0 && inf.info[23] == 0 ? 1 : 0;
}
