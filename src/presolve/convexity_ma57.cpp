// Inertia test on MA57: the matrix is analysed and factorised with the
// context's negative-pivot limit at 0, so the factorisation stops at the
// first negative pivot. Storage shortages grow the factor arrays and the
// factorisation goes on; any other failure answers 0 (not proved).
#include "presolve/convexity_ma57.h"

#include <algorithm>

#include "context/scoped_value.h"
#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_expand.h"
#include "ldlt/ma57_factor.h"
#include "linalg/work_array.h"

namespace {

constexpr int64_t kMinFactorStorage = 100000;
// MA57BD outcomes of short factor storage: resumable (ICNTL(8) = 1) or not.
constexpr int64_t kRealShortResumable = 10;
constexpr int64_t kIntShortResumable = 11;
constexpr int64_t kRealShort = -3;
constexpr int64_t kIntShort = -4;

int64_t plusQuarter(int64_t v) { return v + v / 4; }

Ma57Controls quietControls(const ZV_context *zc) {
  Ma57Controls c;
  ma57Defaults(c.cntl, c.icntl);
  c.icntl[0] = c.icntl[1] = -1;  // no messages
  c.icntl[5] = 2;                // pivot ordering
  c.icntl[7] = 1;                // storage shortages are resumable
  c.icntl[14] = 0;               // no scaling
  c.icntl[15] = 0;
  c.cntl[0] = zc->options.linsolver_pivottol;
  return c;
}

struct FactorStorage {
  FactorStorage(ZV_context *zc, int64_t reals, int64_t ints)
      : fact(zc, reals), ifact(zc, ints), lfact(reals), lifact(ints) {}
  WorkArray<double> fact;
  WorkArray<int64_t> ifact;
  int64_t lfact, lifact;
};

// Grows the factor array that a storage outcome of MA57BD names: by a
// quarter after a resumable stop, whose factors ma57ExpandFactors moves into
// the grown array; to the reported need plus a quarter after a stop that
// keeps no state (the next call starts afresh). False for other outcomes.
bool growForOutcome(ZV_context *zc, const int64_t *info, int64_t n, int64_t *keep, FactorStorage &s) {
  const int64_t outcome = info[0];
  const bool real = outcome == kRealShortResumable || outcome == kRealShort;
  const bool resumable = outcome == kRealShortResumable || outcome == kIntShortResumable;
  if (!real && outcome != kIntShortResumable && outcome != kIntShort) return false;
  int64_t &length = real ? s.lfact : s.lifact;
  const int64_t need = resumable ? length : std::max(length, real ? info[16] : info[17]);
  int64_t grown = plusQuarter(need);
  if (real) {
    s.fact.resize(zc, grown);
  } else {
    s.ifact.resize(zc, grown);
  }
  if (resumable) {
    const int64_t which = real ? 0 : 1;
    int64_t expandInfo[2];
    ma57ExpandFactors(&n, &which, keep, s.fact.data(), &s.lfact, s.fact.data(), real ? &grown : &s.lfact,
                      s.ifact.data(), &s.lifact, s.ifact.data(), real ? &s.lifact : &grown, expandInfo);
  }
  length = grown;
  return true;
}

}  // namespace

int ma57HasNoNegativePivot(ZV_context *zc, int32_t n, int64_t ne, const double *values, const int32_t *rows,
                           const int32_t *cols) {
  const int64_t nn = n;
  // MA57 reads 1-based indices: copies, so the caller's arrays never change.
  WorkArray<int32_t> irn(zc, ne), jcn(zc, ne);
  for (int64_t k = 0; k < ne; ++k) {
    irn[k] = rows[k] + 1;
    jcn[k] = cols[k] + 1;
  }
  const int64_t e = 3 * nn + 2 * ne + 1;
  FactorStorage s(zc, std::max(e, kMinFactorStorage), std::max(e + e / 2, kMinFactorStorage));
  int64_t lkeep = 6 * nn + 2 * ne + 42;
  WorkArray<int64_t> keep(zc, lkeep), iwork(zc, 5 * nn);
  const Ma57Controls ctl = quietControls(zc);
  Ma57Info inf{};
  MA57AD(&nn, &ne, irn.data(), jcn.data(), &lkeep, keep.data(), iwork.data(), ctl.icntl, inf.info, inf.rinfo);
  if (inf.info[0] < 0) return 0;
  if (inf.info[9] > s.lifact) {
    s.lifact = plusQuarter(inf.info[9]);
    s.ifact.resize(zc, s.lifact);
  }
  if (inf.info[8] > s.lfact) {
    s.lfact = plusQuarter(inf.info[8]);
    s.fact.resize(zc, s.lfact);
  }
  // The factorisation stops at the first negative pivot.
  const ScopedValue<int32_t> stopAtFirst(zc->negPivotLimit, 0);
  do {
    MA57BD(&nn, &ne, values, s.fact.data(), &s.lfact, s.ifact.data(), &s.lifact, &lkeep, keep.data(), iwork.data(),
           ctl.icntl, ctl.cntl, inf.info, inf.rinfo, zc);
  } while (growForOutcome(zc, inf.info, nn, keep.data(), s));
  // INFO(24): the negative pivots met; a failed factorisation proves nothing.
  return inf.info[0] >= 0 && inf.info[23] == 0 ? 1 : 0;
}
